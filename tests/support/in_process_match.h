#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "match/match.h"
#include "tests/support/direct_transport.h"
#include "tests/support/fake_match_window.h"
#include "toolkit/core/exception_guard.h"

// One copy's match play over the in-process twin of the network, with a fake window, and the
// error reports it raised, made anew for each test: the match tests' fixture.
struct InProcessMatch {
    // A new match on a new network; what reaches the error report is kept in errors.
    void MakeMatch() {
        window = FakeMatchWindow();
        errors.clear();
        SetExceptionHandler(
            [this](const std::string& message) { errors << QString::fromStdString(message); });
        network = std::make_unique<DirectTransport>();
        match = std::make_unique<Match>(window, *network, GamePort);
    }

    void FreeMatch() {
        match.reset();
        network.reset();
        SetExceptionHandler(nullptr);
    }

    FakeMatchWindow window;
    QStringList errors;
    std::unique_ptr<DirectTransport> network;
    std::unique_ptr<Match> match;
};
