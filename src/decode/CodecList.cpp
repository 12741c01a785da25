// Placeholder: one MP3 decoder. Replaced by the real codec list.
#include "decode/CodecList.h"

CodecList::CodecList(std::uint32_t formatTag) : formatTag_(formatTag) {}
CodecList::~CodecList() { clear(); }
std::uint32_t CodecList::enumerate() {
    add("MPEG Layer-3 decoder", "mpg123", 1);
    return count_;
}
bool CodecList::add(const char* longName, const char* shortName, CodecDriverId driverId) {
    auto e = std::make_unique<CodecEntry>();
    if (longName) e->longName = longName;
    if (shortName) e->shortName = shortName;
    e->driverId = driverId;
    e->next = std::move(head_);
    head_ = std::move(e);
    ++count_;
    return true;
}
const CodecEntry* CodecList::at(std::uint32_t index) const {
    const CodecEntry* e = head_.get();
    for (std::uint32_t i = 0; e != nullptr && i < index; ++i) e = e->next.get();
    return e;
}
void CodecList::clear() {
    while (head_) head_ = std::move(head_->next);
    count_ = 0;
}
bool CodecEnumCallback(CodecDriverId, std::uintptr_t, std::uint32_t) { return true; }
