#include "QNResidentBlock.h"

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
 #define MADV_POPULATE_WRITE 23 // Linux 5.14 and later; older kernels refuse it and pages fault in as used
#endif

std::shared_ptr<QNResidentBlock> QNResidentBlock::allocate (size_t size)
{
    const size_t mapped = size > 0 ? size : 1;
    void* p = ::mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    ::madvise (p, mapped, MADV_HUGEPAGE);
    ::madvise (p, mapped, MADV_POPULATE_WRITE);
    return std::shared_ptr<QNResidentBlock> (new QNResidentBlock (p, size, mapped));
}

QNResidentBlock::~QNResidentBlock()
{
    if (data != nullptr)
        ::munmap (data, mappedSize);
}
