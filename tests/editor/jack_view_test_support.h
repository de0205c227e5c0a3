// The editor beside a JACK server of a suite's own (dummy driver, jack_server.h): the server
// started for the suite and stopped after it, each test skipped where there is none, and a wait
// that runs the window's loop.
#pragma once

#include "view_test_support.h"

#include "../platform/jack_server.h"

#include <FL/Fl.H>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

// Runs the window's loop until `done` holds, or a generous bound passes.
inline bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Fl::wait(0.005);
    }
    return true;
}

class JackViewTest : public ViewTest {
protected:
    // For a suite's SetUpTestSuite; the process's id keeps the name apart from other runs'.
    static void StartServer(const std::string& name) {
        server_ = new jack_test::Server(name + "-" + std::to_string(getpid()));
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        midi_in_rescan();
        midi_out_rescan();
    }
    // A derived SetUp goes on only when this one did not skip (IsSkipped).
    void SetUp() override {
        ViewTest::SetUp();
        if (server_ != nullptr && !server_->problem().empty()) GTEST_SKIP() << "no JACK server: " << server_->problem();
        if (!midi_in_unavailable().empty()) GTEST_SKIP() << midi_in_unavailable();
    }

    // The suite's server; none in a suite whose tests start (and stop) servers of their own.
    inline static jack_test::Server* server_ = nullptr;
};
