/*
 * Ties a sample's lifetime to its packed file's open state and the pool's memory count.
 */
#include "QNSample.h"

#include "QNSamplePool.h"

QNSample::~QNSample()
{
    if (file.file != nullptr && file.file->getIsOpen() && file.file->getDescriptor() >= 0)
        file.file->forceClose();

    // Subtracts the sum of all addCountedMemory calls, so the pool keeps no share of a destroyed
    // sample.
    if (countedBytes != 0)
        QNSamplePool::addMemoryUsage (-countedBytes);
}

void QNSample::openFileIfNeeded()
{
    if (file.valid && file.file != nullptr)
        file.file->openCounted();
}

void QNSample::closeFileIfNeeded()
{
    if (file.file != nullptr)
        file.file->closeCounted();
}

void QNSample::addCountedMemory (int64_t bytes)
{
    countedBytes += bytes;
    QNSamplePool::addMemoryUsage (bytes);
}
