#pragma once

#include <cstdint>
#include <mutex>
#include <string>

/** One packed sample file of a loaded database, shared by the pool's file list
    and by every sample stored in the file.

    The file is opened on demand and the descriptor is counted: every
    openCounted() that succeeds must be matched by one closeCounted(); the last
    close releases the descriptor. Destroying the record closes a descriptor
    that is still open.

    Threading: openCounted() runs on the audio thread (a voice starts streaming)
    and closeCounted() on the disk-streaming thread; both change the count, the
    flag and the descriptor as one step under a lock that is held only for the
    open or close system call itself. The descriptor may be read by any thread
    that holds a counted open. */
class QNDBFile
{
public:
    /** A closed record: dbName is the database that listed the file, fileName its
        name in the configuration, path the folder and name joined. */
    QNDBFile (std::string dbName, std::string fileName, std::string path);
    /** Closes the descriptor when it is still open. */
    ~QNDBFile();

    /** Opens the file read-only, or only counts again when it is open already.
        Returns true when the descriptor is open afterwards. */
    bool openCounted();
    /** Drops one counted open; the last one closes the descriptor. Does nothing
        when the file is not open. */
    void closeCounted();
    /** Closes the descriptor whatever the count (used when the samples of the
        file are destroyed). */
    void forceClose();

    /** The open descriptor, or -1. */
    int getDescriptor() const;
    /** The file's size as the open descriptor saw it first (one fstat per open, not one per sample
        of the file), or -1 when the file is not open or the size cannot be read. Loading thread. */
    int64_t getSizeWhileOpen();
    /** Counted opens not yet closed. */
    int getUseCount() const;
    /** 1 while the descriptor is open, else 0. */
    int getIsOpen() const;

    /** The "DBName" of the configuration that listed the file. */
    const std::string dbName;
    /** The file name as listed in "CompactConfigs". */
    const std::string fileName;
    /** Instrument folder + "/" + fileName. */
    const std::string path;

private:
    void closeLocked();

    mutable std::mutex lock;
    int fd = -1;
    int useCount = 0;
    int isOpen = 0;
    int64_t openSize = -1;
    /** Set once opening without access-time updates was refused (a file we do not own). */
    bool accessTimeKept = false;
};
