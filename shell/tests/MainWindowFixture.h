#pragma once
// A shown main window over the main data module of demo application 1, logged on as
// zyltest, with the standard browse: the start of the main window's tests.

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
    void SetUp() override {
        ASSERT_EQ(testsupport::startDataModule(QStringLiteral("zyltest"), {QStringLiteral("-a"), QStringLiteral("1")}),
                  TZYLFdmMain::TInitializeResult::Continue);
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
        window = std::make_unique<TFormMain>();
        FormMain = window.get();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kPatienceMs));
    }
    void TearDown() override {
        window.reset();
        FormMain = nullptr;
        ZylSetBrowseImplementation({});
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    std::unique_ptr<TFormMain> window;
};
