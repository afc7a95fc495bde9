#pragma once

#include <QtTest>
#include <memory>

#include "tests/support/report_capture.h"
#include "ui/about_dialog.h"
#include "ui/login_dialog.h"
#include "ui/main_window.h"

// The start-up dialog with the two windows it knows, for the tests of the dialog: made afresh
// for each test function (MakeForms from init) as the program makes them, and freed in the
// reverse order (FreeForms from cleanup), which fails the test function when an error report
// was made meanwhile.
class LoginForms {
protected:
    void MakeForms() {
        capture_.reports.clear();
        frmMain_ = std::make_unique<TfrmMain>();
        frmAbout_ = std::make_unique<TfrmAbout>();
        frmLogin_ = std::make_unique<TfrmLogin>(*frmMain_, *frmAbout_);
    }
    void FreeForms() {
        frmLogin_.reset();
        frmAbout_.reset();
        frmMain_.reset();
        QVERIFY2(capture_.reports.empty(),
                 capture_.reports.empty() ? "" : capture_.reports.front().c_str());
    }

    ReportCapture capture_;
    std::unique_ptr<TfrmMain> frmMain_;
    std::unique_ptr<TfrmAbout> frmAbout_;
    std::unique_ptr<TfrmLogin> frmLogin_;
};
