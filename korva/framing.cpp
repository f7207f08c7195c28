/*
 * Cuts messages into framed chunks and gathers them again. The chunks are views, so the message
 * must outlive them; call next() only while last() is false.
 */
#include "korva/framing.h"

namespace korva {

std::vector<std::string_view> framed(std::string_view message) { return {NEW_BUF, message, END_BUF}; }

Chunks::Chunks(std::string_view message) : message_(message) { cut(); }

void Chunks::cut() {
    const size_t left = message_.size() - position_;
    last_ = left <= CHUNK;
    length_ = left;
    if (!last_) {
        // With 5000 characters left and a feed at offset 4100, the chunk takes 4100; with none
        // past 4000, exactly 4000.
        const size_t feed = message_.find('\n', position_ + CHUNK);
        length_ = feed == std::string_view::npos ? CHUNK : feed - position_;
    }
}

std::vector<std::string_view> Chunks::lines() const {
    return {first_ ? NEW_BUF : CONT_BUF, message_.substr(position_, length_), last_ ? END_BUF : TO_BE_CONT};
}

void Chunks::next() {
    position_ += length_;
    first_ = false;
    cut();
}

Assembly::Step Assembly::take(std::string_view line) {
    if (line == END_BUF) return Step::DONE;
    if (line == NEW_BUF) message_.clear();
    else if (line == TO_BE_CONT) return Step::CONTINUE;
    else if (line != CONT_BUF) message_ += line;
    return Step::MORE;
}

}  // namespace korva
