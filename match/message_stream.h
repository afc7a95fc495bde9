#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes received on one connection and not yet used. TCP keeps no message boundaries,
// so moves are cut from the front four bytes at a time and a shorter rest waits for more.
class MessageStream {
public:
    static constexpr std::size_t MoveSize = 4;

    void Append(std::string_view bytes);

    // The next whole move message, taken from the front; none while fewer bytes wait.
    std::optional<std::string> TakeMove();

    // The unused bytes are exactly the rejection word.
    bool HoldsRejectionWord() const;
    // The unused bytes are a proper prefix of the rejection word (empty included), so they
    // must wait for more before they can be read as anything.
    bool MayBecomeRejectionWord() const;

    // Forgets every unused byte: after a message that is not a move the stream can no
    // longer be trusted.
    void Clear();

    std::size_t Size() const { return bytes_.size() - front_; }

private:
    std::string_view Unused() const { return std::string_view(bytes_).substr(front_); }

    // bytes_[front_..] are unused; the used front is cut off only now and then, so taking
    // many moves from one long read stays linear.
    std::string bytes_;
    std::size_t front_ = 0;
};
