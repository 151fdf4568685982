#pragma once

#include "QNSample.h"

#include <atomic>
#include <memory>
#include <vector>

class QNGroup;

/** The round-robin takes of one note range and velocity layer of a group.

    Owned by its group. Built by the loader; counter and offset are the
    round-robin state that sample selection moves on the audio threads of every
    instance sharing the database, and that resetCycle clears from the message
    thread. Each is read once and written once per choice, relaxed: two notes
    chosen at the same moment may pick the same take, never one out of range. */
class QNCycleGroup
{
public:
    /** The takes, in file order. */
    std::vector<std::unique_ptr<QNSample>> samples;
    /** "CycleGroupID", unique within the group. */
    int cycleGroupID = 0;
    /** Note range, both ends included. */
    int noteRangeL = 0, noteRangeR = 0;
    /** Velocity range (stored; selection goes by layer). */
    int velBottom = 0, velTop = 0;
    /** Velocity layer index; 0 is the layer of the highest velocities. */
    int velLayer = 0;
    /** Next take index. */
    std::atomic<int> counter { 0 };
    /** Rotation added to counter when the cycle group holds three or more takes. */
    std::atomic<int> offset { 0 };
    /** The group that holds it. */
    QNGroup* owner = nullptr;
};
