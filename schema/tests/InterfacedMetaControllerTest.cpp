// The meta controller reached through its interface.
#include "MetaControllerTestDoubles.h"
#include "MetaDataTestSupport.h"

#include "schema/ZYL_InterfacedMetaControllerImp.h"

namespace {

using metatest::messageOf;

// Drives a meta controller through the wrapper that exposes it as an interface, first with nothing
// wrapped and then with a real controller behind it. Without a controller, the calls tried here
// must fail with the same assertion text instead of reaching a null pointer. With one, state set
// through the wrapper is read back from the controller, and browse requests come out at the GUI
// controller.
class InterfacedMetaController : public metatest::ControllerTest {};

TEST_F(InterfacedMetaController, EveryCallNeedsAWrappedController)
{
    const zyl::Ref<IZYLMetaControllerEx> wrapper = TZYLInterfacedMetaController::Create();
    EXPECT_EQ(wrapper->GetMetaController(), nullptr);
    const zyl::Ref<IZylDBList> list(new metatest::NamedList("Liste"));
    // The calls are kept as functions so that one loop can run them all. Null and empty arguments
    // will do, since the missing controller has to be reported before an argument matters.
    const std::function<void()> calls[] = {
        [&] { wrapper->GetActive(); },
        [&] { wrapper->SetActive(true); },
        [&] { wrapper->GetGUIController(); },
        [&] { wrapper->SetGUIController(nullptr); },
        [&] { wrapper->GetSmallImages(); },
        [&] { wrapper->GetLargeImages(); },
        [&] { wrapper->BrowseTable({}); },
        [&] { wrapper->BrowseTableByName("ARTIKKEL", ""); },
        [&] { wrapper->BrowseObject(nullptr, "1", {}); },
        [&] { wrapper->ShowList(list); },
    };
    for (const auto& call : calls) {
        const QString raised = messageOf(call);
        // Only the beginning is compared, so text that the assertion adds after its message does
        // not matter.
        EXPECT_TRUE(raised.startsWith("Assertion failure: Ingen MetaController tilordna")) << raised.toStdString();
    }
    // GetImages is refused for a reason of its own: it gives this message here without a
    // controller, and again in the next test with one.
    EXPECT_TRUE(messageOf([&] { wrapper->GetImages(); })
                    .startsWith("Assertion failure: Egenskapen skal ikke brukes. Kontakt programleverandør for "
                                "oppgradert versjon"));
}

TEST_F(InterfacedMetaController, ForwardsToTheWrappedController)
{
    makeControllers(1);
    const zyl::Ref<IZYLMetaControllerEx> wrapper = TZYLInterfacedMetaController::Create();
    wrapper->SetMetaController(metaController);
    EXPECT_EQ(wrapper->GetMetaController(), metaController);
    // Wrapping a controller does not activate it; the metadata is there only after SetActive has
    // gone through the wrapper.
    EXPECT_FALSE(wrapper->GetActive());
    wrapper->SetActive(true);
    EXPECT_TRUE(metaController->Active());
    ASSERT_TRUE(metaController->MetaData());
    EXPECT_EQ(metaController->MetaData()->GetTableCount(), 10);
    EXPECT_EQ(wrapper->GetGUIController(), guiController);

    QList<int> browsed;
    guiController->OnBrowseTable = [&](const zyl::Ref<IZylBrowseTableArguments>& arguments) {
        browsed << arguments->GetTable()->TableID();
    };
    // With an empty schema the table is found by its name alone, and the handler sees it as table
    // 102.
    wrapper->BrowseTableByName("TYDING", "");
    EXPECT_EQ(browsed, QList<int>{102});
    EXPECT_TRUE(messageOf([&] { wrapper->GetImages(); }).contains("Egenskapen skal ikke brukes"));
    // Clearing the GUI controller through the wrapper has to clear it in the controller itself,
    // not just in the wrapper.
    wrapper->SetGUIController(nullptr);
    EXPECT_EQ(metaController->GUIController(), nullptr);
}

} // namespace
