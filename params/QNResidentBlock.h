#pragma once

#include <cstddef>
#include <memory>

/** A large block of memory that is filled once (a file read into it) and then
    only read, with every page made resident in one go: mapped privately, asked
    for huge pages where the system offers them, and populated before use.
    Touching a fresh block page by page costs one page fault per 4 KB; for the
    tens of megabytes a table or sample file holds that is most of its loading
    time. Falls back to plain page-by-page memory where populating is refused.

    Not for the audio thread (maps memory). */
class QNResidentBlock
{
public:
    /** A block of `size` bytes (contents undefined), or nullptr when no memory. */
    static std::shared_ptr<QNResidentBlock> allocate (size_t size);

    ~QNResidentBlock();
    QNResidentBlock (const QNResidentBlock&) = delete;
    QNResidentBlock& operator= (const QNResidentBlock&) = delete;

    void* getData() noexcept { return data; }
    const void* getData() const noexcept { return data; }
    size_t getSize() const noexcept { return size; }

private:
    QNResidentBlock (void* d, size_t s, size_t mapped) noexcept : data (d), size (s), mappedSize (mapped) {}

    void* data = nullptr;
    size_t size = 0, mappedSize = 0;
};
