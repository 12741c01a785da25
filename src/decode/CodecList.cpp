/*
 * Collects, as a singly linked list, the installed codec drivers that offer one wave format tag.
 * enumerate() has the codec manager call CodecEnumCallback for each driver, passing this list's
 * address as the instance value. The callback skips drivers not flagged as codecs, opens the rest
 * and adds one entry per matching format tag, so a driver can appear more than once. add() links
 * each entry at the head, so index 0 is the newest.
 */
#include "decode/CodecList.h"

#include <new>

#include "platform/codec/CodecManager.h"

CodecList::CodecList(std::uint32_t formatTag) : formatTag_(formatTag) {}

CodecList::~CodecList() {
    clear();
}

std::uint32_t CodecList::enumerate() {
    // The returned count includes entries left from an earlier enumerate() unless clear() ran in
    // between.
    codec::acmDriverEnum(&CodecEnumCallback, reinterpret_cast<std::uintptr_t>(this), 0);
    return count_;
}

bool CodecList::add(const char* longName, const char* shortName, CodecDriverId driverId) {
    try {
        auto entry = std::make_unique<CodecEntry>();
        if (longName != nullptr) entry->longName = longName;
        if (shortName != nullptr) entry->shortName = shortName;
        entry->driverId = driverId;
        entry->next = std::move(head_);
        head_ = std::move(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Counted only once linked: a failed allocation leaves both the list and the count unchanged.
    ++count_;
    return true;
}

const CodecEntry* CodecList::at(std::uint32_t index) const {
    if (index >= count_) return nullptr;
    const CodecEntry* entry = head_.get();
    for (std::uint32_t i = 0; entry != nullptr && i < index; ++i) entry = entry->next.get();
    return entry;
}

void CodecList::clear() {
    // Iteratively, so that a long list does not recurse through the entries' destructors.
    while (head_) head_ = std::move(head_->next);
    count_ = 0;
}

bool CodecEnumCallback(CodecDriverId driverId, std::uintptr_t instance,
                       std::uint32_t supportFlags) {
    auto* list = reinterpret_cast<CodecList*>(instance);
    // Returning true on every path keeps the enumeration going past drivers that are skipped or
    // fail.
    if ((supportFlags & codec::ACMDRIVERDETAILS_SUPPORTF_CODEC) == 0) return true;

    codec::ACMDRIVERDETAILSA details;
    details.cbStruct = sizeof details;
    if (codec::acmDriverDetailsA(driverId, &details, 0) != codec::MMSYSERR_NOERROR) return true;

    codec::DriverHandle driver = nullptr;
    if (codec::acmDriverOpen(&driver, driverId, 0) != codec::MMSYSERR_NOERROR) return true;
    for (std::uint32_t index = 0; index < details.cFormatTags; ++index) {
        codec::ACMFORMATTAGDETAILSA tag{};
        tag.cbStruct = sizeof tag;
        tag.dwFormatTagIndex = index;
        codec::acmFormatTagDetailsA(driver, &tag, codec::ACM_FORMATTAGDETAILSF_INDEX);
        if (tag.dwFormatTag == list->formatTag()) {
            list->add(details.szLongName, details.szShortName, driverId);
        }
    }
    codec::acmDriverClose(driver, 0);
    return true;
}
