#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>

// What waits for one of a few places (a resolver, a check of a name), handed out by turns: the
// newest and then the oldest, over and over. A newcomer is served within a few turns however
// many came before it, as a real game announced after a flood must be, and nothing waits for
// ever behind a stream of newcomers. Every operation costs O(log n).
template <typename Key>
class TurnQueue {
public:
    // Does nothing for a key that waits already.
    void Add(const Key& key) {
        if (turnOf_.emplace(key, next_).second) {
            order_.emplace(next_++, key);
        }
    }

    void Remove(const Key& key) {
        if (const auto found = turnOf_.find(key); found != turnOf_.end()) {
            order_.erase(found->second);
            turnOf_.erase(found);
        }
    }

    // The next key to serve, taken out of the queue; none when nothing waits.
    std::optional<Key> Next() {
        if (order_.empty()) {
            return std::nullopt;
        }
        const auto pick = newestNext_ ? std::prev(order_.end()) : order_.begin();
        newestNext_ = !newestNext_;
        Key key = pick->second;
        turnOf_.erase(key);
        order_.erase(pick);
        return key;
    }

    bool Empty() const { return order_.empty(); }
    std::size_t Size() const { return order_.size(); }

    void Clear() {
        order_.clear();
        turnOf_.clear();
    }

private:
    std::map<std::uint64_t, Key> order_;
    std::map<Key, std::uint64_t> turnOf_;
    std::uint64_t next_ = 0;
    bool newestNext_ = true;
};
