#pragma once
// A shown main window over the main data module, with the standard browse: the start of the
// main window's tests. By default logged on as zyltest in demo application 1.

#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/Patience.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test {
protected:
    explicit MainWindowFixture(QString login = QStringLiteral("zyltest"),
                               QStringList arguments = {QStringLiteral("-a"), QStringLiteral("1")})
        : login_(std::move(login)), arguments_(std::move(arguments)) {}

    void SetUp() override {
        startDataModule();
        if (!HasFatalFailure())
            showWindow();
    }
    void TearDown() override {
        window.reset();
        FormMain = nullptr;
        ZylSetBrowseImplementation({});
        if (ZYLFdmMain)
            cleanUp();
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    void startDataModule() {
        ASSERT_EQ(testsupport::startDataModule(login_, arguments_), TZYLFdmMain::TInitializeResult::Continue);
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void showWindow() {
        window = std::make_unique<TFormMain>();
        FormMain = window.get();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
    }
    // What a test leaves in the database, undone while the data module's sessions still live.
    virtual void cleanUp() {}

    std::unique_ptr<TFormMain> window;

private:
    QString login_;
    QStringList arguments_;
};
