#include "QNResidentBlock.h"
#include "QNLargePages.h"

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
 #define MADV_POPULATE_WRITE 23 // Linux 5.14 and later; older kernels refuse it and pages fault in as used
#endif

std::shared_ptr<QNResidentBlock> QNResidentBlock::allocate (size_t size)
{
    void* p = QNLargePages::map (size);
    if (p == nullptr)
        return nullptr;
    ::madvise (p, QNLargePages::mappedSize (size), MADV_POPULATE_WRITE);
    return std::shared_ptr<QNResidentBlock> (new QNResidentBlock (p, size, QNLargePages::mappedSize (size)));
}

QNResidentBlock::~QNResidentBlock()
{
    QNLargePages::unmap (data, mappedSize);
}
