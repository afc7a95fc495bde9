#include "match/message_stream.h"

#include "rules/move_message.h"

void MessageStream::Append(std::string_view bytes) {
    if (front_ > 0 && front_ >= bytes_.size() / 2) {
        bytes_.erase(0, front_);
        front_ = 0;
    }
    bytes_.append(bytes);
}

std::optional<std::string> MessageStream::TakeMove() {
    if (Size() < MoveSize) {
        return std::nullopt;
    }
    std::string move(Unused().substr(0, MoveSize));
    front_ += MoveSize;
    return move;
}

bool MessageStream::HoldsRejectionWord() const {
    return IsRejectionWord(Unused());
}

bool MessageStream::MayBecomeRejectionWord() const {
    return Size() < RejectionWord.size() && RejectionWord.starts_with(Unused());
}

void MessageStream::Clear() {
    bytes_.clear();
    front_ = 0;
}
