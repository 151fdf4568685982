/*
 * Writes a sample database: packed files that hold samples back to back, and one encoded XML file
 * that describes them. A packed file has to be registered and created before anything can be
 * appended to it, and each append returns the byte offset at which its data begins. Groups, cycles
 * and samples are only collected in memory until finish() closes the packed files and writes the
 * configuration. The writer doesn't link the two sides, so the caller puts the returned offset
 * into the sample's entry itself.
 */
#include "QNDBWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QNDBWriter::QNDBWriter (std::string name, juce::File dir) : dbName (std::move (name)), folder (std::move (dir))
{
}

QNDBWriter::~QNDBWriter() = default;

bool QNDBWriter::addPackedFile (const std::string& fileName, bool create)
{
    // The name is listed before anything can fail, so it stays in the configuration even when this
    // method returns false. With create off no stream is opened, and appends to that name return
    // -1.
    packedNames.push_back (fileName);
    if (! create)
        return true;

    if (! folder.createDirectory())
        return false;
    auto file = folder.getChildFile (juce::String (fileName));
    // A FileOutputStream opens an existing file at its end, so an old file must go first or the
    // new samples would land behind the old ones.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 1 << 20);
    if (stream->failedToOpen())
        return false;
    streams[fileName] = std::move (stream);
    return true;
}

std::vector<uint8_t> QNDBWriter::makeHeader (int channels, int bytesPerSample, uint64_t frameCount)
{
    // Layout of the 32 bytes: 0 to 17 the tag, 18 the channel count, 19 the bytes per sample, 20
    // to 27 the frame count with its lowest byte first, 28 to 31 the closing tag. A frame count of
    // 258 gives the bytes 2, 1 and six zeros.
    std::vector<uint8_t> h (32, 0);
    std::memcpy (h.data(), "qnwvPleaseDontHack", 18);
    h[18] = (uint8_t) channels;
    h[19] = (uint8_t) bytesPerSample;
    for (int i = 0; i < 8; ++i)
        h[(size_t) (20 + i)] = (uint8_t) (frameCount >> (8 * i));
    std::memcpy (h.data() + 28, "boom", 4);
    return h;
}

int64_t QNDBWriter::appendRaw (const std::string& fileName, const void* data, size_t size)
{
    auto it = streams.find (fileName);
    if (it == streams.end())
        return -1;
    // The position has to be read before the write, which moves it to the end of the new data.
    const auto position = it->second->getPosition();
    return it->second->write (data, size) ? position : -1;
}

int64_t QNDBWriter::appendAudio (const std::string& fileName, const float* interleaved, int64_t frames, int channels,
                                 int bytesPerSample)
{
    const auto header = makeHeader (channels, bytesPerSample, (uint64_t) frames);
    const int64_t values = frames * channels;
    // The buffer is a member, so its memory is reused from one sample to the next. The stride
    // below is bytesPerSample while the else branch stores three bytes, so only 2 and 3 are valid
    // widths.
    pcm.resize ((size_t) (values * bytesPerSample));
    for (int64_t i = 0; i < values; ++i)
    {
        const float v = std::clamp (interleaved[i], -1.0f, 1.0f);
        auto* out = pcm.data() + i * bytesPerSample;
        if (bytesPerSample == 2)
        {
            // Full scale is 32768, which int16_t can't hold on the positive side, hence the second
            // clamp: 1.0 becomes 32767, -1.0 becomes -32768 and 0.5 becomes 16384.
            const auto s = (int16_t) std::lrint (std::clamp (v * 32768.0f, -32768.0f, 32767.0f));
            out[0] = (uint8_t) (s & 0xff);
            out[1] = (uint8_t) ((s >> 8) & 0xff);
        }
        else
        {
            const auto s = (int32_t) std::lrint (std::clamp (v * 8388608.0f, -8388608.0f, 8388607.0f));
            out[0] = (uint8_t) (s & 0xff);
            out[1] = (uint8_t) ((s >> 8) & 0xff);
            out[2] = (uint8_t) ((s >> 16) & 0xff);
        }
    }
    const auto position = appendRaw (fileName, header.data(), header.size());
    // The header isn't taken back when the audio after it fails, so after -1 the packed file may
    // hold a partial sample.
    if (position < 0 || appendRaw (fileName, pcm.data(), pcm.size()) < 0)
        return -1;
    return position;
}

std::unique_ptr<juce::XmlElement> QNDBWriter::createConfigXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("DBConfigs");
    root->setAttribute ("DBName", juce::String (dbName));

    auto* compact = root->createNewChildElement ("CompactConfigs");
    // The attribute numbers start at 1: the first file added becomes CompactFileName1.
    for (size_t i = 0; i < packedNames.size(); ++i)
        compact->setAttribute ("CompactFileName" + juce::String ((int) i + 1), juce::String (packedNames[i]));

    auto* groupList = root->createNewChildElement ("GroupConfigs");
    for (auto& g : groups)
    {
        auto* e = groupList->createNewChildElement ("Group");
        e->setAttribute ("GroupID", g.groupID);
        e->setAttribute ("Name", juce::String (g.name));
        e->setAttribute ("Attack", g.attack);
        e->setAttribute ("Decay", g.decay);
        e->setAttribute ("Sustain", g.sustain);
        e->setAttribute ("Release", g.release);
    }

    auto* cycleList = root->createNewChildElement ("CycleConfigs");
    for (auto& c : cycles)
    {
        auto* e = cycleList->createNewChildElement ("Cycle");
        e->setAttribute ("CycleGroupID", c.cycleGroupID);
        e->setAttribute ("OwnerGroupID", c.ownerGroupID);
        e->setAttribute ("NoteRangeL", c.noteRangeL);
        e->setAttribute ("NoteRangeR", c.noteRangeR);
        e->setAttribute ("VelBottom", c.velBottom);
        e->setAttribute ("VelTop", c.velTop);
        e->setAttribute ("VelLayer", c.velLayer);
    }

    auto* sampleList = root->createNewChildElement ("SampleConfigs");
    // Positions are 64-bit while XmlElement takes numbers as int or double, so they go in as
    // decimal text and keep every digit.
    auto big = [] (int64_t v) { return juce::String (v); };
    for (auto& s : samples)
    {
        auto* e = sampleList->createNewChildElement ("Sample");
        e->setAttribute ("SampleID", s.sampleID);
        e->setAttribute ("GroupName", juce::String (s.groupName));
        e->setAttribute ("RootNote", s.rootNote);
        e->setAttribute ("NoteRangeLeft", s.noteRangeLeft);
        e->setAttribute ("NoteRangeRight", s.noteRangeRight);
        e->setAttribute ("VelBottom", s.velBottom);
        e->setAttribute ("VelTop", s.velTop);
        e->setAttribute ("VelLayer", s.velLayer);
        e->setAttribute ("StartSamplePos", big (s.startSamplePos));
        e->setAttribute ("EndSamplePos", big (s.endSamplePos));
        e->setAttribute ("UseLoop", s.useLoop);
        e->setAttribute ("LoopStartPos", big (s.loopStartPos));
        e->setAttribute ("LoopEndPos", big (s.loopEndPos));
        if (s.loopDecay > 0.0)
            e->setAttribute ("LoopDecay", s.loopDecay);
        e->setAttribute ("CueStartPos", big (s.cueStartPos));
        e->setAttribute ("Tune", s.tune);
        e->setAttribute ("Gain", s.gain);
        e->setAttribute ("UseCue", s.useCue);
        e->setAttribute ("CueOffset", big (s.cueOffset));
        e->setAttribute ("CueNumFrames", big (s.cueNumFrames));
        e->setAttribute ("CycleGroupID", s.cycleGroupID);
        e->setAttribute ("Cycle", s.cycle);
        e->setAttribute ("IsDounblingEnabled", s.isDoublingEnabled);
        e->setAttribute ("IsTuningEnabled", s.isTuningEnabled);
        e->setAttribute ("CompactFileName", juce::String (s.compactFileName));
        e->setAttribute ("Offset", big (s.offset));
    }
    return root;
}

bool QNDBWriter::writeConfigText (const juce::File& file, const juce::String& xmlText)
{
    const auto utf8 = xmlText.toUTF8();
    // sizeInBytes() counts the terminating zero, which must not become part of the encoded
    // document.
    juce::MemoryBlock block (utf8.getAddress(), utf8.sizeInBytes() - 1);
    // The encoding is JUCE's own, with the byte count and a dot in front, so a standard base-64
    // decoder can't read it.
    return file.replaceWithText (block.toBase64Encoding(), false, false, nullptr);
}

juce::File QNDBWriter::configFile (const juce::File& dir, const std::string& name)
{
    return dir.getChildFile (juce::String (name) + "_DBConfig.cf");
}

bool QNDBWriter::finish()
{
    bool ok = true;
    for (auto& [name, stream] : streams)
    {
        // The flush comes before the status check because buffered data may fail only now. Every
        // stream is flushed, even after an earlier one has failed.
        stream->flush();
        ok = ok && stream->getStatus().wasOk();
    }
    // Destroying the streams closes the files, so appends after this return -1. The configuration
    // is written last, and only when every packed file was written without error.
    streams.clear();
    if (! ok || ! folder.createDirectory())
        return false;
    return writeConfigText (configFile (folder, dbName), createConfigXml()->toString());
}
