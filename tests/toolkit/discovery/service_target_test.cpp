// What a found service may be offered as, and the turns in which services are resolved and
// their names checked.
#include "toolkit/discovery/service_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/discovery/turn_queue.h"

namespace {

// The address as the system resolves it, with the text the daemon would give it.
ServiceAddress Address(const std::string& text) {
    const std::vector<ServiceAddress> resolved = AddressesOf(ResolveHost(text, 0));
    EXPECT_EQ(resolved.size(), 1u) << text;
    ServiceAddress address = resolved.empty() ? ServiceAddress{} : resolved.front();
    address.text = text;
    return address;
}

std::vector<ServiceAddress> Addresses(const std::vector<std::string>& texts) {
    std::vector<ServiceAddress> addresses;
    for (const std::string& text : texts) {
        addresses.push_back(Address(text));
    }
    return addresses;
}

struct NameCase {
    const char* announced;
    const char* offered;  // empty: never offered as a name
};

class OfferableHostNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(OfferableHostNameTest, OnlyShortLocalNamesOfLettersDigitsAndHyphens) {
    EXPECT_EQ(OfferableHostName(GetParam().announced), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OfferableHostNameTest,
    testing::Values(NameCase{"hosta.local", "hosta.local"}, NameCase{"hosta.local.", "hosta.local"},
                    NameCase{"Host-A.LOCAL", "Host-A.LOCAL"}, NameCase{"a.b.local", "a.b.local"},
                    NameCase{"localhost", ""}, NameCase{"localhost.", ""},
                    NameCase{"hosta.example", ""}, NameCase{"hosta.local.example", ""},
                    NameCase{"local", ""}, NameCase{".local", ""}, NameCase{"a..local", ""},
                    NameCase{"-a.local", ""}, NameCase{"a-.local", ""}, NameCase{"a_b.local", ""},
                    NameCase{"a b.local", ""}, NameCase{"a\n.local", ""},
                    NameCase{"h\xc3\xb6st.local", ""},
                    // 57 letters and ".local": the longest shown whole; one more is too long.
                    NameCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.local",
                             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.local"},
                    NameCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.local",
                             ""}));

TEST(AddressRankTest, LoopbackAndUnspecifiedAreNeverOfferedAndIpv4ComesFirst) {
    for (const char* never :
         {"127.0.0.1", "127.1.2.3", "0.0.0.0", "::1", "::", "::ffff:127.0.0.1"}) {
        EXPECT_EQ(AddressRank(Address(never)), 0) << never;
    }
    EXPECT_GT(AddressRank(Address("192.0.2.1")), AddressRank(Address("2001:db8::1")));
    EXPECT_GT(AddressRank(Address("2001:db8::1")), AddressRank(Address("fe80::1")));
    EXPECT_GT(AddressRank(Address("fe80::1")), 0);
}

struct LeadCase {
    const char* what;
    std::vector<std::string> resolved;
    std::vector<std::string> announced;
    bool leads;
};

class NameLeadsToTest : public testing::TestWithParam<LeadCase> {};

TEST_P(NameLeadsToTest, TheFirstAddressResolvedMustBeAnnounced) {
    EXPECT_EQ(NameLeadsTo(Addresses(GetParam().resolved), Addresses(GetParam().announced)),
              GetParam().leads)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameLeadsToTest,
    testing::Values(
        LeadCase{"resolved to the announced address", {"192.0.2.1"}, {"192.0.2.1"}, true},
        LeadCase{"the first of several", {"192.0.2.1", "192.0.2.9"}, {"192.0.2.1"}, true},
        LeadCase{"one of several announced", {"2001:db8::1"}, {"192.0.2.1", "2001:db8::1"}, true},
        // Another host of the same name answered first: the connection would reach it.
        LeadCase{"only a later address", {"192.0.2.9", "192.0.2.1"}, {"192.0.2.1"}, false},
        LeadCase{"another address", {"192.0.2.9"}, {"192.0.2.1"}, false},
        LeadCase{"not resolved", {}, {"192.0.2.1"}, false},
        LeadCase{"this machine's loopback too", {"192.0.2.1", "127.0.0.1"}, {"192.0.2.1"}, false},
        LeadCase{"the loopback announced", {"127.0.0.1"}, {"127.0.0.1"}, false}));

TEST(NameLeadsToTest, LinkLocalAddressesMatchWhateverInterfaceTheyWereSeenOn) {
    ServiceAddress seen = Address("fe80::1");
    seen.text = "fe80::1%eth0";
    EXPECT_TRUE(NameLeadsTo({Address("fe80::1")}, {seen}));
}

TEST(TurnQueueTest, NewestAndOldestTakeTurnsAndEachKeyWaitsOnce) {
    TurnQueue<int> queue;
    for (int key : {1, 2, 3, 4, 5, 3}) {
        queue.Add(key);
    }
    EXPECT_EQ(queue.Size(), 5u);
    queue.Remove(4);
    std::vector<int> served;
    while (const auto key = queue.Next()) {
        served.push_back(*key);
    }
    EXPECT_EQ(served, (std::vector<int>{5, 1, 3, 2}));
    EXPECT_TRUE(queue.Empty());
}

// However many wait before it, a newcomer is served within two turns; and the oldest are
// served all the same while newcomers keep coming.
TEST(TurnQueueTest, ANewcomerIsServedSoonAndNothingWaitsForEver) {
    TurnQueue<int> queue;
    for (int key = 0; key < 1300; ++key) {
        queue.Add(key);
    }
    queue.Next();  // a turn of the newest
    queue.Add(5000);
    const auto first = queue.Next();
    const auto second = queue.Next();
    EXPECT_TRUE(*first == 5000 || *second == 5000);

    for (int turn = 0; turn < 2600; ++turn) {
        queue.Add(10000 + turn);
        queue.Next();
    }
    const std::size_t waiting = queue.Size();
    for (int key = 0; key < 1300; ++key) {
        queue.Remove(key);
    }
    EXPECT_EQ(queue.Size(), waiting) << "some of the early ones still waited";
}

}  // namespace
