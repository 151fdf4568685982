/*
 * Generates a small sine database, loads it into the shared sample pool and photographs an editor
 * window over it, first with varied rows and a selection, then filtered and sorted. The instrument
 * finds its samples through the database name, so the pool must hold that database before the
 * window is built.
 */
#include "SampleEditorGallery.h"

#include "LocalParameters.h"
#include "ORVODatabaseGenerator.h"
#include "QNInstrument.h"
#include "QNSample.h"
#include "QNSampleEditor.h"
#include "QNSampleEditorWindowV1.h"
#include "QNSamplePool.h"
#include "QNSimpleComboBox.h"

void shootSampleEditor (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add)
{
    const std::string dbName = "G_sines";
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvo-gallery-sines");
    folder.createDirectory();
    // A non-empty result is an error message, and no pictures are then added.
    if (ORVODatabaseGenerator::generateSines (folder, dbName, { 40, 45, 47, 50, 52, 55, 57, 59, 64 }, 0.2).isNotEmpty())
        return;
    auto* pool = QNSamplePool::getInstance();
    QNSamplePool::LoadContext context;
    context.streaming = false;
    context.instDir = folder.getFullPathName();
    if (pool->addDB (folder.getChildFile (dbName + "_DBConfig.cf").getFullPathName(), dbName, 4096, context) != 0)
        return;

    {
        // This block destroys the window, list and instrument before the database leaves the pool
        // and its files are deleted.
        QNInstrument instrument (1, 4096, false);
        instrument.dbName = dbName;
        QNGParameterList list (nullptr, nullptr, nullptr);
        QNSampleEditorWindowV1 window (&list, &instrument);
        auto& editor = window.getEditor();
        const auto& rows = editor.getRows();
        const int tunes[] = { 0, 12, -8, 3, 0, -25, 40, 0 };
        // Tunes repeat every eight rows and gains every five: row 6 gets tune 40 and gain 0.8 +
        // 0.1 * 1 = 0.9.
        for (size_t i = 0; i < rows.size(); ++i)
        {
            rows[i].second->info.tune = tunes[i % 8];
            rows[i].second->info.gain = 0.8f + 0.1f * (float) (i % 5);
        }
        // The values were changed behind the table's back, so it is told to update.
        editor.getTable().updateContent();
        editor.getTable().selectRangeOfRows (2, 4);
        window.setVisible (true);
        const auto shot = [&window] { return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f); };
        add ("sample-editor", "window", shot());

        // Looks the entry up by its text, so its position in the filter list doesn't matter.
        for (int i = 0; i < editor.getStringFilter().getNumItems(); ++i)
            if (editor.getStringFilter().getItemText (i) == "6")
                editor.getStringFilter().setSelectedItemIndex (i, juce::sendNotificationSync);
        editor.sortOrderChanged (QNSampleEditor::tuneColumn, false);
        add ("sample-editor", "string-6-by-tune", shot());
        window.setVisible (false);
    }
    pool->removeDB (dbName);
    folder.deleteRecursively();
}
