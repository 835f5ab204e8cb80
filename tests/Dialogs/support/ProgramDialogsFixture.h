// The whole program started as a user starts it, for the tests that open
// every one of its dialogs from its main window.
#pragma once

#include "App/support/AppTestSupport.h"
#include "Core/support/ScopedTmpDir.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <optional>

class CZAVEditorApp;

// Runs `open`, which opens a dialog and runs its modal loop; `check` gets the
// dialog once it shows, and the dialog is then cancelled. Returns whether one
// showed, so that a dialog that never opens is not taken for one that passed.
bool CheckShownModal(const std::function<void()>& open, const std::function<void(QWidget&)>& check);

class ProgramDialogsFixture : public ::testing::Test
{
protected:
    // No start-up wizard or opening window: only the dialogs a test opens show.
    void SetUp() override;

    // A card folder as the only card mounted, so that the card modes show
    // their dialogs rather than say there is none.
    void MountCard(CZAVEditorApp& app);

    QTemporaryDir tmp;
    // Cards on, so that the registration dialog shows in every mode.
    AppFolders folders{{"EnableMemoryCardDrive=1"}};
    FakeServices services;
    MessageRecorder recorder;

private:
    // Set once the test application exists, which points TMPDIR at its own
    // folder first; the last member, so that it is put back before the
    // others go.
    std::optional<ScopedTmpDir> m_tmpDir;
};
