#pragma once

#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <memory>

/** A test that starts from an emptied temporary root and makes processors of its own. */
class ProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override { TempRoot::clear(); }

    /** A processor whose first load has ended (with no sample folder, it fails). */
    static std::unique_ptr<OrvoAudioProcessor> loadedProcessor()
    {
        auto p = std::make_unique<OrvoAudioProcessor>();
        p->waitForLoad();
        return p;
    }
};

/** A test with a processor of its own whose first load has ended. */
class LoadedProcessorTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        processor = loadedProcessor();
    }

    QNGParameterList& list() { return processor->getParameterList(); }

    std::unique_ptr<OrvoAudioProcessor> processor;
};
