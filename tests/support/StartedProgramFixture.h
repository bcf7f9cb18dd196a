// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture the search tests share: the program started in a fresh working directory
// with the URL check ticked, the recording window and a fixture site; afterwards the
// held pages are let go, the workers ended and the program cleaned up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Lifecycle.h"
#include "crawler/SearchLoop.h"
#include "support/FixtureServer.h"
#include "support/RecordingWindow.h"
#include "support/TempDirectory.h"

class StartedProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpProgram();
        window.SetChecked(IDC_CHECK_URL, true);
    }

    // Each URL typed into the edit and added, as Add URL does.
    void AddUrls(const std::vector<std::string>& urls)
    {
        for (const std::string& url : urls) {
            window.SetText(IDC_URL_EDIT, url);
            AddUrlFromEdit();
        }
    }

    // The URLs added, then a search from them run to its end.
    void Search(const std::vector<std::string>& urls)
    {
        AddUrls(urls);
        StartStopSearch();
        WaitForSearchThread();
    }

    void TearDown() override
    {
        server.ReleaseHeld();
        EndWorkers();
        ShutdownCleanup();
    }

    TempDirectory directory;
    RecordingWindow window;
    FixtureServer server;
};
