#include "ButtonUI.h"
#include "ComboBodyUI.h"
#include "ComboUI.h"
#include "ComboWnd.h"
#include "DanglingRegistrations.h"
#include "DialogBuilder.h"
#include "FreedMemoryWatch.h"
#include "ListBodyUI.h"
#include "ListLabelElementUI.h"
#include "ListUI.h"
#include "Listener.h"
#include "OnNotify.h"
#include "SelfDeletingFrame.h"
#include "OptionUI.h"
#include "RichEditUI.h"
#include "ScrollBarUI.h"
#include "TabLayoutUI.h"
#include "TestWindow.h"
#include "TreeViewUI.h"
#include "VerticalLayoutUI.h"
#include "WindowImplBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace SkinUI;
using namespace SkinUI::Testing;

// Handlers of notifications that remove, move or delete their own control or another one,
// and controls that leave a window while it still runs or after it went. Freed memory is kept
// aside while a case runs: a pointer a window or a control keeps to what went is seen, and a
// call through it faults at once.
namespace {

std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

CControlUI *Named(TestWindow &window, const wchar_t *name)
{
    return window.Manager().FindControlByName(name);
}

CContainerUI *Container(TestWindow &window, const wchar_t *name)
{
    return static_cast<CContainerUI *>(Named(window, name));
}

const wchar_t kButtons[] =
    L"<Window><VerticalLayout name=\"home\">"
    L"<Button name=\"b\" height=\"40\"/><Button name=\"other\" height=\"40\"/>"
    L"</VerticalLayout></Window>";
// The list's header takes the top 20 pixels: i0 lies from 20 to 50, i1 from 50 to 80.
const wchar_t kList[] = L"<Window><List name=\"list\">"
                        L"<ListLabelElement name=\"i0\" text=\"a\" height=\"30\"/>"
                        L"<ListLabelElement name=\"i1\" text=\"b\" height=\"30\"/>"
                        L"</List></Window>";

// A handler moves its sender to a second window, which then goes and deletes it; the first
// window goes on.
struct MoveCase
{
    const char *what;
    const wchar_t *skin;
    const wchar_t *notification;
    const wchar_t *container;
    std::function<void(TestWindow &)> act;
    std::function<void(TestWindow &)> after;
};

const MoveCase kMoveCases[] = {
    {"Space on a focused button whose click moves it", kButtons, L"click", L"home",
     [](TestWindow &first) {
         Named(first, L"b")->SetFocus();
         first.KeyDown(VK_SPACE);
     },
     [](TestWindow &first) {
         first.KeyUp(VK_SPACE);
         first.KeyDown(VK_SPACE);
         first.KeyUp(VK_SPACE);
     }},
    {"a double click on a list item whose activation moves it", kList, L"itemactivate", L"list",
     [](TestWindow &first) { first.DoubleClick(50, 30); },
     [](TestWindow &first) {
         first.LeftUp(50, 30);
         first.MouseMove(50, 60);
     }},
    {"a right click on a list item whose click moves it", kList, L"itemclick", L"list",
     [](TestWindow &first) { first.RightDown(50, 30); },
     [](TestWindow &first) {
         first.MouseMove(50, 60);
         first.MouseMove(50, 30);
         first.LeftUp(50, 30);
     }},
};

TEST(ControlLifetime, AHandlerThatMovesItsSenderToAWindowThatGoesLeavesNothingBehind)
{
    for (const MoveCase &move : kMoveCases) {
        SCOPED_TRACE(move.what);
        FreedMemoryWatch freed;
        TestWindow first{200, 100};
        ASSERT_NE(nullptr, first.AttachSkin(move.skin));
        first.Show();
        first.PaintWindow();
        auto second = std::make_unique<TestWindow>(200, 100);
        CContainerUI *secondRoot = wcscmp(move.container, L"home") == 0
                                       ? static_cast<CContainerUI *>(new CVerticalLayoutUI)
                                       : new CListUI;
        second->Attach(secondRoot);
        CContainerUI *from = Container(first, move.container);
        int moved = 0;
        {
            OnNotify mover(first.Manager(), move.notification, [&](NotifyMessage &message) {
                if (from->Remove(message.sender, true) && secondRoot->Add(message.sender))
                    ++moved;
            });
            move.act(first);
        }
        EXPECT_EQ(1, moved);
        second.reset();
        const std::vector<std::string> dangling =
            DanglingRegistrations(first.Manager(), freed, {L"b", L"i0"}, {});
        if (!dangling.empty()) {
            ADD_FAILURE() << "left behind: " << Joined(dangling);
            continue;
        }
        move.after(first);
        first.PaintWindow();
        first.PumpPending();
    }
}

// An item removed and deleted at once by the handler of its own activation does nothing more
// with itself.
TEST(ControlLifetime, AListItemDeletedAtOnceByItsActivationGoesNoFurther)
{
    const std::vector<std::pair<const char *, std::function<void(TestWindow &)>>> activations = {
        {"double click", [](TestWindow &w) { w.DoubleClick(50, 30); }},
        {"Return", [](TestWindow &w) {
             Named(w, L"i0")->SetFocus();
             w.KeyDown(VK_RETURN);
         }}};
    for (const auto &activation : activations) {
        SCOPED_TRACE(activation.first);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kList));
        window.Show();
        window.PaintWindow();
        auto *list = static_cast<CListUI *>(Named(window, L"list"));
        list->GetBody()->SetDeferredDelete(false);
        CControlUI *item = Named(window, L"i0");
        {
            OnNotify remover(window.Manager(), L"itemactivate",
                             [&](NotifyMessage &message) { list->Remove(message.sender); });
            activation.second(window);
        }
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(item)) << "deleted at once";
        EXPECT_EQ(1, list->GetCount());
        window.LeftUp(50, 30);
        window.KeyUp(VK_RETURN);
        window.MouseMove(50, 30);
        window.PaintWindow();
    }
}

// The manager finds a control under its present name only, whichever way it was renamed.
TEST(ControlLifetime, ARenamedControlIsFoundUnderItsNewNameOnly)
{
    const std::vector<std::pair<const char *, std::function<void(CControlUI *)>>> renames = {
        {"SetName", [](CControlUI *c) { c->SetName(L"renamed"); }},
        {"the name attribute", [](CControlUI *c) { c->SetAttribute(L"name", L"renamed"); }}};
    for (const auto &rename : renames) {
        SCOPED_TRACE(rename.first);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        CControlUI *button = Named(window, L"b");
        rename.second(button);
        EXPECT_EQ(nullptr, Named(window, L"b")) << "the old name";
        EXPECT_EQ(button, Named(window, L"renamed"));
        button->SetName(L"");
        EXPECT_EQ(nullptr, Named(window, L"renamed")) << "a name taken away";
        button->SetName(L"again");
        Container(window, L"home")->Remove(button);
        window.PumpPending();
        ASSERT_TRUE(freed.Contains(button));
        EXPECT_EQ(nullptr, Named(window, L"again")) << "deleted";
    }
}

// Taken out of a window that then goes, a control can be added to another window or deleted:
// it keeps nothing of the window it left.
TEST(ControlLifetime, AControlTakenOutOutlivesItsWindow)
{
    for (bool addedLater : {true, false}) {
        SCOPED_TRACE(addedLater ? "added to another window" : "deleted");
        FreedMemoryWatch freed;
        auto first = std::make_unique<TestWindow>(200, 100);
        ASSERT_NE(nullptr, first->AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                                             L"<HorizontalLayout name=\"row\" height=\"40\">"
                                             L"<Option name=\"o\" group=\"g\"/><Button name=\"b\"/>"
                                             L"</HorizontalLayout></VerticalLayout></Window>"));
        first->Show();
        first->PaintWindow();
        CControlUI *row = Named(*first, L"row");
        Named(*first, L"b")->SetFocus();
        ASSERT_TRUE(Container(*first, L"home")->Remove(row, true));
        EXPECT_EQ(nullptr, row->GetManager());
        EXPECT_EQ(nullptr, row->GetParent());
        EXPECT_EQ(nullptr, Named(*first, L"o"));
        EXPECT_EQ(nullptr, first->Manager().GetOptionGroup(L"g"));
        first.reset();
        if (!addedLater) {
            row->Delete();
            continue;
        }
        TestWindow second{200, 100};
        auto *root = new CVerticalLayoutUI;
        second.Attach(root);
        ASSERT_TRUE(root->Add(row));
        second.Show();
        second.PaintWindow();
        EXPECT_NE(nullptr, Named(second, L"o"));
        CPointerArray *group = second.Manager().GetOptionGroup(L"g");
        EXPECT_TRUE(group != nullptr && group->GetCount() == 1);
        second.Click(20, 20);
    }
}

// A tree built for a window that never takes it keeps nothing of that window: the window can
// go first, and the tree still attaches elsewhere, its options in one group, or is deleted.
TEST(ControlLifetime, ABuiltTreeNoWindowTookOutlivesItsWindow)
{
    const wchar_t skin[] = L"<Window><HorizontalLayout name=\"row\">"
                           L"<Option name=\"o1\" group=\"g\" selected=\"true\"/>"
                           L"<Option name=\"o2\" group=\"g\"/></HorizontalLayout></Window>";
    for (bool attachedLater : {true, false}) {
        SCOPED_TRACE(attachedLater ? "attached to another window" : "deleted");
        FreedMemoryWatch freed;
        auto first = std::make_unique<TestWindow>(200, 100);
        CDialogBuilder builder;
        CControlUI *row = builder.CreateFromSource(skin, nullptr, nullptr, &first->Manager());
        ASSERT_NE(nullptr, row);
        first.reset();
        if (!attachedLater) {
            row->Delete();
            continue;
        }
        TestWindow second{200, 100};
        second.Attach(row);
        second.Show();
        second.PaintWindow();
        CPointerArray *group = second.Manager().GetOptionGroup(L"g");
        EXPECT_TRUE(group != nullptr && group->GetCount() == 2);
        auto *o1 = static_cast<COptionUI *>(Named(second, L"o1"));
        auto *o2 = static_cast<COptionUI *>(Named(second, L"o2"));
        ASSERT_TRUE(o1 != nullptr && o2 != nullptr);
        EXPECT_TRUE(o1->IsSelected());
        o2->SetSelected(true, false);
        EXPECT_FALSE(o1->IsSelected()) << "one group";
    }
}

// A control that a container or a window holds is refused by every other container.
TEST(ControlLifetime, AControlHeldElsewhereIsRefused)
{
    FreedMemoryWatch freed;
    TestWindow first{200, 100};
    ASSERT_NE(nullptr, first.AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                                        L"<VerticalLayout name=\"left\"><Button name=\"b\"/>"
                                        L"</VerticalLayout><VerticalLayout name=\"right\" "
                                        L"vscrollbar=\"true\"/></VerticalLayout></Window>"));
    TestWindow second{200, 100};
    auto *secondRoot = new CVerticalLayoutUI;
    second.Attach(secondRoot);
    CControlUI *button = Named(first, L"b");
    // A container holds its scroll bars, the one its skin gave it as the one it got in the
    // window.
    Container(first, L"right")->EnableScrollBar(true, true);
    for (CControlUI *bar :
         {static_cast<CControlUI *>(Container(first, L"right")->GetVerticalScrollBar()),
          static_cast<CControlUI *>(Container(first, L"right")->GetHorizontalScrollBar())}) {
        ASSERT_NE(nullptr, bar);
        EXPECT_FALSE(secondRoot->Add(bar)) << "another container's scroll bar";
        EXPECT_FALSE(secondRoot->AddAt(bar, 0)) << "another container's scroll bar, AddAt";
        EXPECT_FALSE(Container(first, L"left")->Add(bar)) << "a scroll bar of the same window";
        secondRoot->SetCover(bar);
        EXPECT_EQ(nullptr, secondRoot->GetCover()) << "a scroll bar as a cover";
        EXPECT_FALSE(second.Manager().AttachRootControl(bar)) << "a scroll bar as a root";
    }
    EXPECT_FALSE(Container(first, L"right")->Add(button)) << "the same window";
    EXPECT_FALSE(Container(first, L"right")->AddAt(button, 0)) << "the same window, AddAt";
    EXPECT_FALSE(secondRoot->Add(button)) << "another window";
    EXPECT_FALSE(secondRoot->Add(first.Manager().GetRoot())) << "another window's root";
    EXPECT_FALSE(second.Manager().AttachRootControl(Named(first, L"left")))
        << "a child as another window's root";
    Container(first, L"right")->SetCover(button);
    EXPECT_EQ(nullptr, Container(first, L"right")->GetCover()) << "a cover, the same window";
    secondRoot->SetCover(button);
    EXPECT_EQ(nullptr, secondRoot->GetCover()) << "a cover, another window";
    auto *loose = new CVerticalLayoutUI;
    auto *inLoose = new CButtonUI;
    ASSERT_TRUE(loose->Add(inLoose));
    EXPECT_FALSE(secondRoot->Add(inLoose)) << "held by a container outside any window";
    delete loose;
    EXPECT_EQ(Named(first, L"left"), button->GetParent());
    EXPECT_EQ(0, Container(first, L"right")->GetCount());
    EXPECT_EQ(0, secondRoot->GetCount());
}

// The present root attached again stays the root, alive.
TEST(ControlLifetime, ARootAttachedTwiceStaysAlive)
{
    FreedMemoryWatch freed;
    TestWindow window{200, 100};
    CControlUI *root = window.AttachSkin(kButtons);
    ASSERT_NE(nullptr, root);
    window.Show();
    window.PaintWindow();
    EXPECT_TRUE(window.Manager().AttachRootControl(root));
    window.PumpPending();
    ASSERT_FALSE(freed.Contains(root));
    EXPECT_EQ(root, window.Manager().GetRoot());
    EXPECT_NE(nullptr, Named(window, L"b"));
    window.PaintWindow();
    window.Click(20, 20);
    EXPECT_EQ(1, window.Notifications().Count(L"click"));
}

// The item a combo box lends its drop-down comes back under its name.
TEST(ControlLifetime, ACombosNamedItemsAreFoundAfterItsDropDownClosed)
{
    TestWindow window{200, 200};
    ASSERT_NE(nullptr, window.AttachSkin(L"<Window><VerticalLayout><Combo name=\"c\" "
                                         L"height=\"30\"><ListLabelElement name=\"ci\" "
                                         L"text=\"x\" height=\"20\"/></Combo>"
                                         L"</VerticalLayout></Window>"));
    window.Show();
    window.PaintWindow();
    CControlUI *item = Named(window, L"ci");
    ASSERT_NE(nullptr, item);
    auto *combo = static_cast<CComboUI *>(Named(window, L"c"));
    window.Click(20, 15);
    ASSERT_NE(nullptr, combo->GetDropDown());
    SendMessageW(combo->GetDropDown()->GetHWND(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(window.PumpUntil([&] { return combo->GetDropDown() == nullptr; }));
    EXPECT_EQ(item, Named(window, L"ci")) << "after it closed";
}

// While its drop-down is open, the items a combo box lends it belong to the drop-down's window:
// a walk over the combo box's tree (attaching the root again, or the public SetManager of its
// container) leaves no item bound to the combo box's window while the drop-down holds it.
TEST(ControlLifetime, AnItemLentToADropDownIsNeverBoundToTheComboBoxsWindow)
{
    const struct
    {
        const char *what;
        std::function<void(TestWindow &, CControlUI *root)> walk;
    } kWalks[] = {
        {"AttachRootControl",
         [](TestWindow &window, CControlUI *root) {
             EXPECT_TRUE(window.Manager().AttachRootControl(root));
         }},
        {"SetManager of the container",
         [](TestWindow &window, CControlUI *root) {
             root->SetManager(&window.Manager(), nullptr, false);
         }},
    };
    for (const auto &walk : kWalks) {
        SCOPED_TRACE(walk.what);
        FreedMemoryWatch freed;
        TestWindow window{200, 200};
        CControlUI *root = window.AttachSkin(L"<Window><VerticalLayout><Combo name=\"c\" "
                                             L"height=\"30\"><ListLabelElement name=\"ci\" "
                                             L"text=\"x\" height=\"20\"/></Combo>"
                                             L"</VerticalLayout></Window>");
        ASSERT_NE(nullptr, root);
        window.Show();
        window.PaintWindow();
        auto *combo = static_cast<CComboUI *>(Named(window, L"c"));
        CControlUI *item = Named(window, L"ci");
        window.Click(20, 15);
        ASSERT_NE(nullptr, combo->GetDropDown());
        walk.walk(window, root);
        CComboWnd *dropDown = combo->GetDropDown();
        const bool lent = dropDown != nullptr && dropDown->GetHWND() != nullptr &&
                          dropDown->GetBody() != nullptr &&
                          dropDown->GetBody()->GetItemIndex(item) >= 0;
        if (lent) {
            EXPECT_EQ(&dropDown->GetManager(), item->GetManager());
            EXPECT_EQ(nullptr, Named(window, L"ci"));
        } else {
            EXPECT_EQ(&window.Manager(), item->GetManager());
            EXPECT_EQ(item, Named(window, L"ci"));
        }
        if (dropDown != nullptr && dropDown->GetHWND() != nullptr)
            SendMessageW(dropDown->GetHWND(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(window.PumpUntil([&] { return combo->GetDropDown() == nullptr; }));
        EXPECT_EQ(item, Named(window, L"ci")) << "after it closed";
        window.PaintWindow();
    }
}

// A list or combo box is an item's owner only while it holds the item: offered an item another
// list holds, by Add or by the item's SetOwner, it is refused, and the item keeps its owner.
// The one refused may go, and the item is still drawn by its own list.
TEST(ControlLifetime, AnItemTakesNoOwnerThatDoesNotHoldIt)
{
    const struct
    {
        const char *what;
        std::function<void(CContainerUI *other, CControlUI *item)> offer;
        bool alsoToAFreshItem;
    } kOffers[] = {
        {"Add", [](CContainerUI *other, CControlUI *item) { EXPECT_FALSE(other->Add(item)); },
         false},
        {"SetOwner",
         [](CContainerUI *other, CControlUI *item) {
             static_cast<IListItemUI *>(item->GetInterface(L"IListItem"))->SetOwner(other);
         },
         true},
    };
    for (const auto &offer : kOffers) {
        for (const wchar_t *offeredTo : {L"<List name=\"other\"/>", L"<Combo name=\"other\"/>"}) {
            SCOPED_TRACE(offer.what + (" to " + Narrow(offeredTo)));
            FreedMemoryWatch freed;
            TestWindow window{200, 200};
            const std::wstring skin =
                std::wstring(L"<Window><VerticalLayout name=\"home\">"
                             L"<List name=\"list\" height=\"100\"><ListContainerElement "
                             L"name=\"i0\" height=\"30\"/><ListTextElement name=\"i1\" "
                             L"height=\"30\"/></List>") +
                offeredTo + L"</VerticalLayout></Window>";
            ASSERT_NE(nullptr, window.AttachSkin(skin.c_str()));
            auto *list = static_cast<CListUI *>(Named(window, L"list"));
            auto *other = static_cast<CContainerUI *>(Named(window, L"other"));
            auto *fresh = new CListLabelElementUI;
            if (offer.alsoToAFreshItem)
                offer.offer(other, fresh);
            for (const wchar_t *name : {L"i0", L"i1"}) {
                CControlUI *item = Named(window, name);
                offer.offer(other, item);
                auto *asItem = static_cast<IListItemUI *>(item->GetInterface(L"IListItem"));
                EXPECT_EQ(static_cast<IListOwnerUI *>(list), asItem->GetOwner());
                EXPECT_EQ(name == std::wstring(L"i0") ? 0 : 1, asItem->GetIndex());
            }
            EXPECT_EQ(nullptr, fresh->GetOwner()) << "an item nothing holds yet";
            Container(window, L"home")->Add(fresh);
            Container(window, L"home")->Remove(other);
            window.PumpPending();
            window.Manager().MarkNeedsLayout();
            window.PaintWindow();
            EXPECT_EQ(2, list->GetCount());
        }
    }
}

// An item taken away while its combo box lends it to the open drop-down leaves the combo box
// too, whichever way it goes and whatever it is (a list item, or any other control the combo
// box holds, which only its parent, the drop-down's body, knows): deleted, or taken out of
// the body it is lent to.
TEST(ControlLifetime, AnItemTakenAwayWhileLentToADropDownLeavesTheComboBox)
{
    const struct
    {
        const char *what;
        std::function<void(CControlUI *item)> takeAway;
        // Whether it is handed back rather than freed, and whether its sibling goes with it.
        bool handedBack;
        bool siblingGoes;
    } kWays[] = {
        {"Delete", [](CControlUI *item) { item->Delete(); }, false, false},
        {"the delete operator", [](CControlUI *item) { delete item; }, false, false},
        {"Remove from its parent",
         [](CControlUI *item) {
             EXPECT_TRUE(static_cast<CContainerUI *>(item->GetParent())->Remove(item));
         },
         false, false},
        {"Remove from its parent, handed back",
         [](CControlUI *item) {
             EXPECT_TRUE(static_cast<CContainerUI *>(item->GetParent())->Remove(item, true));
         },
         true, false},
        {"RemoveAt of its parent",
         [](CControlUI *item) {
             EXPECT_TRUE(static_cast<CContainerUI *>(item->GetParent())->RemoveAt(0));
         },
         false, false},
        {"RemoveAll of its parent",
         [](CControlUI *item) { static_cast<CContainerUI *>(item->GetParent())->RemoveAll(); },
         false, true},
    };
    for (const wchar_t *kind : {L"ListLabelElement", L"Option"}) {
        for (const auto &way : kWays) {
            SCOPED_TRACE(Narrow(kind) + ", " + way.what);
            FreedMemoryWatch freed;
            TestWindow window{200, 200};
            const std::wstring skin =
                std::wstring(L"<Window><VerticalLayout><Combo name=\"c\" height=\"30\"><") + kind +
                L" name=\"ci\" text=\"x\" height=\"20\"/><" + kind +
                L" name=\"cj\" text=\"y\" height=\"20\"/></Combo></VerticalLayout></Window>";
            ASSERT_NE(nullptr, window.AttachSkin(skin.c_str()));
            window.Show();
            window.PaintWindow();
            auto *combo = static_cast<CComboUI *>(Named(window, L"c"));
            CControlUI *item = Named(window, L"ci");
            window.Click(20, 15);
            ASSERT_NE(nullptr, combo->GetDropDown());
            ASSERT_NE(nullptr, item->GetParent());
            way.takeAway(item);
            EXPECT_EQ(way.siblingGoes ? 0 : 1, combo->GetCount());
            // The item may be freed: only its address is compared.
            for (int i = 0; i < combo->GetCount(); ++i)
                EXPECT_NE(item, combo->GetItemAt(i));
            if (way.handedBack) {
                EXPECT_EQ(nullptr, item->GetParent());
                EXPECT_EQ(nullptr, item->GetManager());
            }
            SendMessageW(combo->GetDropDown()->GetHWND(), WM_CLOSE, 0, 0);
            ASSERT_TRUE(window.PumpUntil([&] { return combo->GetDropDown() == nullptr; }));
            window.Manager().MarkNeedsLayout();
            window.PaintWindow();
            if (!way.siblingGoes) {
                EXPECT_FALSE(freed.Contains(combo->GetItemAt(0)));
            }
            if (way.handedBack)
                delete item;
        }
    }
}

// A combo box deleted by the handler of a selection made in its own drop-down: the
// drop-down goes with it, and neither goes on with what was deleted.
TEST(ControlLifetime, AComboDeletedFromItsOwnDropDownEndsIt)
{
    FreedMemoryWatch freed;
    TestWindow window{200, 200};
    ASSERT_NE(nullptr, window.AttachSkin(L"<Window><VerticalLayout name=\"home\"><Combo name=\"c\" "
                                         L"height=\"30\"><ListLabelElement text=\"x\" "
                                         L"height=\"20\"/><ListLabelElement text=\"y\" "
                                         L"height=\"20\"/></Combo></VerticalLayout></Window>"));
    window.Show();
    window.PaintWindow();
    CContainerUI *home = Container(window, L"home");
    home->SetDeferredDelete(false);
    auto *combo = static_cast<CComboUI *>(Named(window, L"c"));
    window.Click(20, 15);
    ASSERT_NE(nullptr, combo->GetDropDown());
    HWND popup = combo->GetDropDown()->GetHWND();
    {
        OnNotify remover(window.Manager(), L"itemselect",
                         [&](NotifyMessage &message) { home->Remove(message.sender); });
        SendMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    }
    EXPECT_FALSE(IsWindow(popup));
    window.PumpPending();
    EXPECT_TRUE(freed.Contains(combo));
    window.MouseMove(20, 15);
    window.PaintWindow();
}

// Handlers that delete their own control at once: the control's own code stops there.
struct SelfDeleteCase
{
    const char *what;
    const wchar_t *skin;
    const wchar_t *notification;
    const wchar_t *container;
    std::function<void(TestWindow &)> act;
};

const SelfDeleteCase kSelfDeletes[] = {
    {"an option deleted by its selectchanged",
     L"<Window><VerticalLayout name=\"home\"><Option name=\"o\" height=\"40\"/>"
     L"</VerticalLayout></Window>",
     L"selectchanged", L"home", [](TestWindow &w) { w.Click(20, 20); }},
    {"an option deleted by its click",
     L"<Window><VerticalLayout name=\"home\"><Option name=\"o\" height=\"40\"/>"
     L"</VerticalLayout></Window>",
     L"click", L"home", [](TestWindow &w) { w.Click(20, 20); }},
    {"a list item deleted by its itemclick", kList, L"itemclick", L"list",
     [](TestWindow &w) { w.LeftDown(50, 30); }},
    {"a combo box deleted by its dropdown",
     L"<Window><VerticalLayout name=\"home\"><Combo name=\"c\" height=\"30\">"
     L"<ListLabelElement text=\"x\" height=\"20\"/></Combo></VerticalLayout></Window>",
     L"dropdown", L"home", [](TestWindow &w) { w.LeftDown(20, 15); }},
};

TEST(ControlLifetime, AControlDeletedByItsOwnHandlerGoesNoFurther)
{
    for (const SelfDeleteCase &self : kSelfDeletes) {
        SCOPED_TRACE(self.what);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(self.skin));
        window.Show();
        window.PaintWindow();
        CContainerUI *container = Container(window, self.container);
        if (auto *list = dynamic_cast<CListUI *>(container))
            list->GetBody()->SetDeferredDelete(false);
        container->SetDeferredDelete(false);
        int deleted = 0;
        {
            OnNotify remover(window.Manager(), self.notification, [&](NotifyMessage &message) {
                deleted += container->Remove(message.sender) ? 1 : 0;
            });
            self.act(window);
        }
        EXPECT_EQ(1, deleted);
        EXPECT_NE(window.Handle(), GetCapture()) << "nothing holds the mouse";
        window.LeftUp(20, 15);
        window.MouseMove(30, 25);
        window.PaintWindow();
        window.PumpPending();
    }
}

// The pressed control leaves while it takes the focus: nothing holds the mouse for it, and
// the window's hover goes on.
TEST(ControlLifetime, AControlThatLeavesDuringItsButtonDownHoldsNoCapture)
{
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "taken out");
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        window.Show();
        window.PaintWindow();
        CContainerUI *home = Container(window, L"home");
        home->SetDeferredDelete(false);
        CControlUI *button = Named(window, L"b");
        {
            OnNotify remover(window.Manager(), L"setfocus", [&](NotifyMessage &message) {
                if (message.sender == button)
                    home->Remove(button, !deleted);
            });
            window.LeftDown(20, 20);
        }
        EXPECT_FALSE(window.Manager().IsCaptured());
        EXPECT_NE(window.Handle(), GetCapture());
        window.PaintWindow();
        window.MouseMove(20, 20); // "other" has moved up under the mouse
        EXPECT_EQ(1, window.Notifications().Count(L"mouseenter")) << "the hover goes on";
        window.LeftUp(20, 20);
        if (!deleted)
            button->Delete();
    }
}

// A registration that removes (and deletes) a later one while one message is handled: the
// later one is not called.
class SelfishFilter final : public IMessageFilterUI, public ITranslateAccelerator
{
public:
    virtual ~SelfishFilter() = default;
    std::function<void()> onCall;
    LRESULT MessageHandler(UINT, WPARAM, LPARAM, bool &) override
    {
        if (onCall)
            onCall();
        return 0;
    }
    LRESULT TranslateAccelerator(MSG *) override
    {
        if (onCall)
            onCall();
        return 1;
    }
};

struct RegistrationCase
{
    const char *what;
    std::function<void(CWindowManagerUI &, SelfishFilter *)> add;
    std::function<void(CWindowManagerUI &, SelfishFilter *)> remove;
    std::function<void(TestWindow &)> run;
};

const RegistrationCase kRegistrations[] = {
    {"message filters", [](CWindowManagerUI &m, SelfishFilter *f) { m.AddMessageFilter(f); },
     [](CWindowManagerUI &m, SelfishFilter *f) { m.RemoveMessageFilter(f); },
     [](TestWindow &w) { w.MouseMove(10, 10); }},
    {"pre-message filters", [](CWindowManagerUI &m, SelfishFilter *f) { m.AddPreMessageFilter(f); },
     [](CWindowManagerUI &m, SelfishFilter *f) { m.RemovePreMessageFilter(f); },
     [](TestWindow &w) { w.Manager().PreMessageHandler(WM_KEYDOWN, 'A', 0); }},
    {"accelerators", [](CWindowManagerUI &m, SelfishFilter *f) { m.AddTranslateAccelerator(f); },
     [](CWindowManagerUI &m, SelfishFilter *f) { m.RemoveTranslateAccelerator(f); },
     [](TestWindow &w) {
         MSG message = {w.Handle(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
         w.Manager().TranslateAccelerator(&message);
     }},
};

TEST(ControlLifetime, ARegistrationRemovedByAnEarlierOneIsNotCalled)
{
    for (const RegistrationCase &registration : kRegistrations) {
        SCOPED_TRACE(registration.what);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        CWindowManagerUI &manager = window.Manager();
        SelfishFilter first;
        auto *later = new SelfishFilter;
        int laterCalls = 0;
        later->onCall = [&] { ++laterCalls; };
        first.onCall = [&] {
            if (later == nullptr)
                return;
            registration.remove(manager, later);
            delete later;
            later = nullptr;
        };
        registration.add(manager, &first);
        registration.add(manager, later);
        registration.run(window);
        registration.remove(manager, &first);
        EXPECT_EQ(nullptr, later);
        EXPECT_EQ(0, laterCalls);
    }
}

// ---- Controls deleted while the framework's code that called the handler still runs ----

// Takes a control out of its container and deletes it at once.
void RemoveNow(CControlUI *control)
{
    auto *parent = dynamic_cast<CContainerUI *>(control->GetParent());
    ASSERT_NE(nullptr, parent);
    parent->SetDeferredDelete(false);
    parent->Remove(control);
}

const wchar_t kSlider[] = L"<Window><VerticalLayout name=\"home\"><Slider name=\"s\" height=\"40\" "
                          L"min=\"0\" max=\"100\"/></VerticalLayout></Window>";
const wchar_t kBox[] =
    L"<Window><VerticalLayout name=\"home\"><VerticalLayout name=\"box\" height=\"60\">"
    L"<Button name=\"b\" height=\"30\"/></VerticalLayout></VerticalLayout></Window>";
const wchar_t kTabs[] =
    L"<Window><VerticalLayout name=\"home\"><TabLayout name=\"tabs\" height=\"60\">"
    L"<Button name=\"p0\"/><Button name=\"p1\"/></TabLayout></VerticalLayout></Window>";
const wchar_t kHomeList[] = L"<Window><VerticalLayout name=\"home\"><List name=\"list\">"
                            L"<ListLabelElement name=\"i0\" text=\"a\" height=\"30\"/>"
                            L"<ListLabelElement name=\"i1\" text=\"b\" height=\"30\"/>"
                            L"</List></VerticalLayout></Window>";

// The handler deletes the control named `gone` the first time the notification comes (from
// the sender named `from`, when one is named).
struct OwnCodeCase
{
    const char *what;
    const wchar_t *skin;
    const wchar_t *notification;
    const wchar_t *from;
    const wchar_t *gone;
    std::function<void(TestWindow &, CControlUI *)> remove;
    std::function<void(TestWindow &)> prepare;
    std::function<void(TestWindow &)> act;
};

void SlideThumb(TestWindow &w)
{
    w.LeftDown(20, 20);
    w.LeftUp(150, 20);
}

const OwnCodeCase kOwnCodeCases[] = {
    {"a slider's valuechanged calls Delete", kSlider, L"valuechanged", nullptr, L"s",
     [](TestWindow &, CControlUI *s) { s->Delete(); }, [](TestWindow &) {}, SlideThumb},
    {"hiding a box: its focused child's killfocus deletes the child", kBox, L"killfocus", L"b",
     L"b", [](TestWindow &, CControlUI *b) { RemoveNow(b); },
     [](TestWindow &w) { Named(w, L"b")->SetFocus(); },
     [](TestWindow &w) { Named(w, L"box")->SetVisible(false); }},
    {"hiding a box: its focused child's killfocus deletes the box", kBox, L"killfocus", L"b",
     L"box", [](TestWindow &w, CControlUI *) { RemoveNow(Named(w, L"box")); },
     [](TestWindow &w) { Named(w, L"b")->SetFocus(); },
     [](TestWindow &w) { Named(w, L"box")->SetVisible(false); }},
    {"a tab layout leaving a focused page whose killfocus deletes the tab layout", kTabs,
     L"killfocus", L"p0", L"tabs",
     [](TestWindow &w, CControlUI *) { RemoveNow(Named(w, L"tabs")); },
     [](TestWindow &w) { Named(w, L"p0")->SetFocus(); },
     [](TestWindow &w) { static_cast<CTabLayoutUI *>(Named(w, L"tabs"))->SelectItem(1); }},
    {"a list's arrow key: the next item's setfocus deletes the list", kHomeList, L"setfocus", L"i1",
     L"list", [](TestWindow &w, CControlUI *) { RemoveNow(Named(w, L"list")); },
     [](TestWindow &w) { w.Click(50, 30); }, [](TestWindow &w) { w.KeyDown(VK_DOWN); }},
    {"a list's arrow key: the left item's killfocus deletes the list", kHomeList, L"killfocus",
     L"i0", L"list", [](TestWindow &w, CControlUI *) { RemoveNow(Named(w, L"list")); },
     [](TestWindow &w) { w.Click(50, 30); }, [](TestWindow &w) { w.KeyDown(VK_DOWN); }},
};

TEST(ControlLifetime, AControlDeletedByAHandlerLetsTheCodeThatCalledItFinish)
{
    for (const OwnCodeCase &own : kOwnCodeCases) {
        SCOPED_TRACE(own.what);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(own.skin));
        window.Show();
        window.PaintWindow();
        own.prepare(window);
        CControlUI *gone = Named(window, own.gone);
        ASSERT_NE(nullptr, gone);
        int handled = 0;
        {
            OnNotify handler(window.Manager(), own.notification, [&](NotifyMessage &message) {
                if (handled > 0 || (own.from && message.sender != Named(window, own.from)))
                    return;
                ++handled;
                own.remove(window, message.sender);
            });
            own.act(window);
        }
        EXPECT_EQ(1, handled);
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(gone)) << "deleted once the handling was over";
        EXPECT_EQ(nullptr, Named(window, own.gone));
        window.KeyUp(VK_DOWN);
        window.MouseMove(30, 25);
        window.PaintWindow();
        window.PumpPending();
    }
}

// A handler of another kind deletes its own control `b`; `run` counts what still runs after.
struct ListenerCase
{
    const char *what;
    // Registers `deleteIt` (and, where there is one, a later listener that counts) on `b`.
    std::function<void(TestWindow &, CControlUI *b, Listener &deleteIt, Listener &later)> hook;
    std::function<void(TestWindow &, CControlUI *b)> act;
};

const ListenerCase kListenerCases[] = {
    {"the first of two event listeners",
     [](TestWindow &, CControlUI *b, Listener &deleteIt, Listener &later) {
         b->EventListeners.Add(deleteIt.Delegate());
         b->EventListeners.Add(later.Delegate());
     },
     [](TestWindow &w, CControlUI *) { w.LeftDown(20, 20); }},
    {"a notify listener of its click",
     [](TestWindow &, CControlUI *b, Listener &deleteIt, Listener &) {
         b->NotifyListeners.Add(deleteIt.Delegate());
     },
     [](TestWindow &w, CControlUI *) { w.Click(20, 20); }},
};

TEST(ControlLifetime, AListenerThatDeletesItsOwnControlEndsThere)
{
    for (const ListenerCase &listener : kListenerCases) {
        SCOPED_TRACE(listener.what);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        window.Show();
        window.PaintWindow();
        CControlUI *b = Named(window, L"b");
        int deleted = 0;
        int laterRuns = 0;
        Listener deleteIt([&](void *) {
            if (deleted++ == 0)
                RemoveNow(b);
            return true;
        });
        Listener later([&](void *) {
            ++laterRuns;
            return true;
        });
        listener.hook(window, b, deleteIt, later);
        listener.act(window, b);
        EXPECT_EQ(1, deleted);
        EXPECT_EQ(0, laterRuns) << "a listener of a list that went";
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(b));
        for (const RecordingNotifier::Record &record : window.Notifications().records)
            EXPECT_TRUE(record.sender != b || record.senderName == L"b")
                << "a notification from the deleted button after it went";
        window.LeftUp(20, 20);
        window.MouseMove(30, 25);
        window.PaintWindow();
        window.PumpPending();
    }
}

// Its destroy listeners run while the control still stands in its window, and what they do
// may reach it (a move, input); but once its deletion has begun, no other listener of it runs.
TEST(ControlLifetime, OnlyTheDestroyListenersOfAControlBeingDeletedRun)
{
    const struct
    {
        const char *how;
        std::function<void(CControlUI *)> deleteIt;
    } ways[] = {
        {"Delete outside any message", [](CControlUI *b) { b->Delete(); }},
        {"the delete operator outside any message", [](CControlUI *b) { delete b; }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        window.Show();
        window.PaintWindow();
        CControlUI *b = Named(window, L"b");
        int otherRuns = 0;
        Listener counting([&](void *) {
            ++otherRuns;
            return true;
        });
        b->SizeListeners.Add(counting.Delegate());
        b->EventListeners.Add(counting.Delegate());
        b->NotifyListeners.Add(counting.Delegate());
        Listener reaching([&](void *) {
            b->SetPos(RECT{5, 5, 60, 40}, true);
            window.Click(20, 20);
            return true;
        });
        b->DestroyListeners.Add(reaching.Delegate());
        way.deleteIt(b);
        EXPECT_EQ(0, otherRuns);
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(b));
    }
}

// A rich edit deleted by the handler of its own text change: the text services that sent
// the change go on until they return.
TEST(ControlLifetime, ARichEditDeletedByItsOwnTextChangeEndsThere)
{
    FreedMemoryWatch freed;
    TestWindow window{200, 100};
    ASSERT_NE(nullptr, window.AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                                         L"<RichEdit name=\"re\" height=\"40\"/>"
                                         L"</VerticalLayout></Window>"));
    window.Show();
    window.PaintWindow();
    auto *edit = static_cast<CRichEditUI *>(Named(window, L"re"));
    ASSERT_NE(nullptr, edit);
    LRESULT ignored = 0;
    edit->TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE, &ignored);
    window.Click(20, 20);
    int deleted = 0;
    {
        OnNotify handler(window.Manager(), L"textchanged", [&](NotifyMessage &message) {
            if (deleted++ == 0)
                RemoveNow(message.sender);
        });
        window.Char(L'x');
    }
    EXPECT_EQ(1, deleted);
    window.PumpPending();
    EXPECT_TRUE(freed.Contains(edit));
    window.Char(L'y');
    window.PaintWindow();
    window.PumpPending();
}

// A rich edit that a click gives the focus, deleted by a handler of that focus change: the
// rest of the click is left undone, after the delete operator as after Delete.
TEST(ControlLifetime, ARichEditDeletedByTheFocusItsClickGaveStopsThere)
{
    const struct
    {
        const wchar_t *type;
        bool byOperator;
    } cases[] = {{L"setfocus", true}, {L"setfocus", false}, {L"killfocus", true}};
    for (const auto &way : cases) {
        SCOPED_TRACE(Narrow(way.type) + (way.byOperator ? " delete" : " Delete"));
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                                             L"<Button name=\"b\" height=\"30\"/>"
                                             L"<RichEdit name=\"re\" height=\"40\"/>"
                                             L"</VerticalLayout></Window>"));
        window.Show();
        window.PaintWindow();
        CControlUI *edit = Named(window, L"re");
        ASSERT_NE(nullptr, edit);
        Named(window, L"b")->SetFocus();
        int deleted = 0;
        {
            OnNotify handler(window.Manager(), way.type, [&](NotifyMessage &) {
                if (deleted++ > 0)
                    return;
                if (way.byOperator)
                    delete edit;
                else
                    edit->Delete();
            });
            window.Click(20, 50);
        }
        EXPECT_EQ(1, deleted);
        EXPECT_EQ(nullptr, Named(window, L"re"));
        window.Char(L'y');
        window.PaintWindow();
        window.PumpPending();
    }
}

// A window whose click handler destroys it, and whose final message deletes the object: the
// object goes once the click's handling is over.
class SelfDestroyingWindow : public WindowImplBase
{
public:
    explicit SelfDestroyingWindow(bool &gone) : m_gone(gone) {}
    const wchar_t *GetWindowClassName() const override { return L"SelfDestroyingTestWindow"; }
    const wchar_t *GetSkinFolder() override { return L""; }
    const wchar_t *GetSkinFile() override
    {
        return L"<Window size=\"200,100\"><VerticalLayout><Button name=\"close\" height=\"40\"/>"
               L"</VerticalLayout></Window>";
    }
    bool OnClick(NotifyMessage &) override
    {
        DestroyWindow(m_hWnd);
        return true;
    }
    void OnFinalMessage(HWND window) override
    {
        WindowImplBase::OnFinalMessage(window);
        m_gone = true;
        delete this;
    }

private:
    bool &m_gone;
};

TEST(ControlLifetime, AWindowDestroyedByItsOwnClickIsDeletedAfterTheClick)
{
    FreedMemoryWatch freed;
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    bool gone = false;
    auto *frame = new SelfDestroyingWindow(gone);
    HWND window = frame->Create(nullptr, L"self", WS_POPUP, 0, 0, 0, 200, 100);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOWNA);
    UpdateWindow(window);
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(gone);
    EXPECT_TRUE(freed.Contains(frame));
    TestWindow::PumpPending();
}

// ---- Calls the application makes from outside any message ----

// Runs an action on every message of one kind that reaches a window, before the window.
class OnMessage : public IMessageFilterUI
{
public:
    OnMessage(CWindowManagerUI &manager, UINT message, std::function<void()> action)
        : m_manager(manager), m_message(message), m_action(std::move(action))
    {
        m_manager.AddMessageFilter(this);
    }
    ~OnMessage() { m_manager.RemoveMessageFilter(this); }
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool &) override
    {
        if (message == m_message)
            m_action();
        return 0;
    }

private:
    CWindowManagerUI &m_manager;
    UINT m_message;
    std::function<void()> m_action;
};

const wchar_t kCheckTree[] =
    L"<Window><VerticalLayout name=\"home\"><TreeView name=\"tree\" visiblecheckbtn=\"true\">"
    L"<TreeNode text=\"A\"><TreeNode text=\"A1\"/><TreeNode text=\"A2\"/></TreeNode>"
    L"<TreeNode text=\"B\"/></TreeView></VerticalLayout></Window>";
const wchar_t kRichEdit[] = L"<Window><VerticalLayout name=\"home\">"
                            L"<RichEdit name=\"re\" height=\"40\"/></VerticalLayout></Window>";

CRichEditUI *RichEdit(TestWindow &w)
{
    return static_cast<CRichEditUI *>(Named(w, L"re"));
}

void AskRichEditFor(TestWindow &w, LPARAM events)
{
    LRESULT ignored = 0;
    RichEdit(w)->TxSendMessage(EM_SETEVENTMASK, 0, events, &ignored);
}

// A handler of what the call sends deletes the control named `gone`: at the notification, or
// at the window message named, when no notification is.
struct OutsideCallCase
{
    const char *what;
    const wchar_t *skin;
    const wchar_t *gone;
    const wchar_t *notification;
    UINT message;
    std::function<void(TestWindow &)> prepare;
    std::function<void(TestWindow &)> call;
};

const OutsideCallCase kOutsideCalls[] = {
    {"a tree's SetItemCheckBox: a check box's selectchanged deletes the tree", kCheckTree, L"tree",
     L"selectchanged", 0, [](TestWindow &) {},
     [](TestWindow &w) { static_cast<CTreeViewUI *>(Named(w, L"tree"))->SetItemCheckBox(true); }},
    {"a rich edit's EM_REPLACESEL: its textchanged deletes it", kRichEdit, L"re", L"textchanged", 0,
     [](TestWindow &w) { AskRichEditFor(w, ENM_CHANGE); },
     [](TestWindow &w) {
         LRESULT ignored = 0;
         RichEdit(w)->TxSendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"abc"),
                                    &ignored);
     }},
    {"a rich edit's EM_EXSETSEL: a filter of the selection change sent to the window deletes it",
     kRichEdit, L"re", nullptr, WM_NOTIFY,
     [](TestWindow &w) {
         RichEdit(w)->SetText(L"hello");
         AskRichEditFor(w, ENM_SELCHANGE);
     },
     [](TestWindow &w) {
         CHARRANGE all = {0, -1};
         LRESULT ignored = 0;
         RichEdit(w)->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all), &ignored);
     }},
};

// The application calls a control from outside any message, and a handler of what the call
// sends deletes the control: the call goes on to its end with what it uses still there (the
// control, the rich edit's text services and their library), and the control is given back
// once the thread is back in its message loop, whichever way it was deleted.
TEST(ControlLifetime, AControlDeletedByAHandlerOfACallFromOutsideAnyMessageGoesInTheLoop)
{
    for (const OutsideCallCase &outside : kOutsideCalls) {
        for (const bool byOperator : {false, true}) {
            SCOPED_TRACE(outside.what);
            SCOPED_TRACE(byOperator ? "the delete operator" : "Delete");
            FreedMemoryWatch freed;
            TestWindow window{200, 100};
            ASSERT_NE(nullptr, window.AttachSkin(outside.skin));
            window.Show();
            window.PaintWindow();
            outside.prepare(window);
            window.PumpPending();
            CControlUI *gone = Named(window, outside.gone);
            ASSERT_NE(nullptr, gone);
            int deleted = 0;
            auto deleteIt = [&] {
                if (deleted > 0)
                    return;
                ++deleted;
                if (byOperator)
                    delete gone;
                else
                    gone->Delete();
            };
            {
                std::unique_ptr<OnNotify> onNotify;
                std::unique_ptr<OnMessage> onMessage;
                if (outside.notification)
                    onNotify = std::make_unique<OnNotify>(window.Manager(), outside.notification,
                                                          [&](NotifyMessage &) { deleteIt(); });
                else
                    onMessage =
                        std::make_unique<OnMessage>(window.Manager(), outside.message, deleteIt);
                outside.call(window);
            }
            EXPECT_EQ(1, deleted);
            EXPECT_EQ(nullptr, Named(window, outside.gone));
            EXPECT_FALSE(freed.Contains(gone)) << "given back before the loop turned";
            window.PumpPending();
            EXPECT_TRUE(freed.Contains(gone)) << "given back by the loop";
            window.PaintWindow();
            window.Click(20, 20);
            window.PumpPending();
        }
    }
}

// ---- Native child windows of a window that goes ----

// A skinned window whose final message deletes the object, as the window class's own pattern
// has it. It holds an edit box and a date picker, and closes itself at the first notification
// of the type it is given.
class ClosingWindow : public SelfDeletingFrame
{
public:
    explicit ClosingWindow(bool &gone)
        : SelfDeletingFrame(L"<Window size=\"200,120\"><VerticalLayout>"
                            L"<Edit name=\"edit\" height=\"30\"/><DateTime name=\"date\" "
                            L"height=\"30\"/><Button name=\"b\" height=\"30\"/>"
                            L"</VerticalLayout></Window>",
                            gone)
    {
    }
    void Notify(NotifyMessage &message) override
    {
        if (!closeOn.empty() && message.type == closeOn.c_str()) {
            closeOn.clear();
            DestroyWindow(m_hWnd);
            return; // the object is gone
        }
        SelfDeletingFrame::Notify(message);
    }
    // Opens the window, shown and painted without taking the focus; null if it could not be
    // made.
    HWND Show()
    {
        HWND window = Create(nullptr, L"closing", WS_POPUP, 0, 0, 0, 200, 120);
        if (window) {
            ShowWindow(window, SW_SHOWNA);
            UpdateWindow(window);
        }
        return window;
    }

    std::wstring closeOn;
};

// Closes the window at the first message of one kind that reaches it.
class CloseAt : public IMessageFilterUI
{
public:
    CloseAt(HWND window, UINT message) : m_window(window), m_message(message) {}
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool &handled) override
    {
        if (message == m_message && IsWindow(m_window)) {
            DestroyWindow(m_window);
            handled = true;
        }
        return 0;
    }

private:
    HWND m_window;
    UINT m_message;
};

struct ChildCloseCase
{
    const char *what;
    const wchar_t *child;
    // The notification that closes the window, or none: a filter closes it at the focus loss.
    const wchar_t *closeOn;
    std::function<void(HWND child)> act;
};

const ChildCloseCase kChildCloses[] = {
    {"an edit box's return", L"edit", L"return",
     [](HWND box) { PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1); }},
    {"an edit box's textchanged", L"edit", L"textchanged",
     [](HWND box) { PostMessageW(box, WM_CHAR, L'x', 1); }},
    {"a filter at the edit box's focus loss", L"edit", nullptr, [](HWND) { ::SetFocus(nullptr); }},
    {"a filter at the date picker's focus loss", L"date", nullptr,
     [](HWND) { ::SetFocus(nullptr); }},
};

// A window whose final message deletes it is closed by a handler of one of its native child
// windows' messages: the child finishes that message, and its own final message, without
// the window's manager.
TEST(ControlLifetime, AWindowClosedFromItsNativeChildWindowLeavesTheChildNothingToReach)
{
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    for (const ChildCloseCase &close : kChildCloses) {
        SCOPED_TRACE(close.what);
        FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
        bool gone = false;
        auto *frame = new ClosingWindow(gone);
        HWND window = frame->Show();
        ASSERT_NE(nullptr, window);
        CControlUI *control = frame->Named(close.child);
        ASSERT_NE(nullptr, control);
        control->SetFocus();
        HWND child = control->GetNativeWindow();
        ASSERT_NE(nullptr, child);
        ASSERT_EQ(child, GetFocus());
        CloseAt closer(window, WM_KILLFOCUS);
        if (close.closeOn)
            frame->closeOn = close.closeOn;
        else
            frame->GetManager().AddMessageFilter(&closer);
        close.act(child);
        EXPECT_TRUE(TestWindow::PumpUntil([&] { return gone; }));
        EXPECT_FALSE(IsWindow(child));
        TestWindow::PumpPending();
        if (!gone)
            DestroyWindow(window);
    }
}

// Destroys the window at the first message of one kind that reaches it, and leaves the
// message to the window's own handling.
class CloseAndPassOn : public IMessageFilterUI
{
public:
    CloseAndPassOn(HWND window, UINT message) : m_window(window), m_message(message) {}
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool &) override
    {
        if (message == m_message && IsWindow(m_window))
            DestroyWindow(m_window);
        return 0;
    }

private:
    HWND m_window;
    UINT m_message;
};

struct OutsideCloseCase
{
    const char *what;
    // The message at which a filter closes the window, and whether it is a filter of the
    // messages the message loop translates.
    UINT closeAt;
    bool beforeTranslation;
    // Runs the window's manager from outside the window's messages.
    std::function<void(ClosingWindow &frame, HWND window)> act;
};

void PostTab(ClosingWindow &, HWND window)
{
    PostMessageW(window, WM_KEYDOWN, VK_TAB, 1);
    TestWindow::PumpPending();
}

const OutsideCloseCase kOutsideCloses[] = {
    {"the focus the translated Tab key moves to the window", WM_SETFOCUS, false, PostTab},
    {"the focus the application moves to a control and the window", WM_SETFOCUS, false,
     [](ClosingWindow &frame, HWND) { frame.GetManager().SetFocus(frame.Named(L"b"), true); }},
    {"the Tab key the message loop translates", WM_KEYDOWN, true, PostTab},
};

// A window whose final message deletes it is closed by a filter that its manager's code
// reaches outside the window's messages (the message loop's translation of a key, a call of
// the application), while the focus is in its edit box's native window: that code finishes
// before the window's final message deletes the manager.
TEST(ControlLifetime, AWindowClosedWhileItsManagerRunsOutsideItsMessagesGoesAfterThatCode)
{
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    for (const OutsideCloseCase &close : kOutsideCloses) {
        SCOPED_TRACE(close.what);
        FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
        bool gone = false;
        auto *frame = new ClosingWindow(gone);
        HWND window = frame->Show();
        ASSERT_NE(nullptr, window);
        CControlUI *edit = frame->Named(L"edit");
        ASSERT_NE(nullptr, edit);
        edit->SetFocus();
        ASSERT_NE(nullptr, edit->GetNativeWindow());
        ASSERT_EQ(edit->GetNativeWindow(), GetFocus());
        CloseAndPassOn closer(window, close.closeAt);
        if (close.beforeTranslation)
            frame->GetManager().AddPreMessageFilter(&closer);
        else
            frame->GetManager().AddMessageFilter(&closer);
        close.act(*frame, window);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(TestWindow::PumpUntil([&] { return gone; }));
        if (!gone)
            DestroyWindow(window);
    }
}

// An edit box ("edit") and a date picker ("date") in a shown window that has the native focus,
// so that the named one opening its native window takes the focus from it; null when the
// window could not be made.
CControlUI *ShownNativeWindowControl(TestWindow &window, const wchar_t *name)
{
    if (window.AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                          L"<Edit name=\"edit\" height=\"30\"/>"
                          L"<DateTime name=\"date\" height=\"30\"/>"
                          L"</VerticalLayout></Window>") == nullptr)
        return nullptr;
    window.Show();
    window.PaintWindow();
    ::SetFocus(window.Handle());
    return Named(window, name);
}

// Focuses the control, which opens its native window: the action runs once, from a filter of
// the window's focus loss as the native window takes the focus. Whether it ran.
bool FocusRunningAtTheFocusLoss(TestWindow &window, CControlUI *control,
                                const std::function<void()> &action)
{
    bool ran = false;
    OnMessage filter(window.Manager(), WM_KILLFOCUS, [&] {
        if (ran)
            return;
        ran = true;
        action();
    });
    control->SetFocus();
    return ran;
}

// A control held while its window goes (a handler destroys it): the hold lets go of nothing
// and ends without reaching the window's manager, which went with the window.
TEST(ControlLifetime, AHoldOutlivesTheWindowItWasTakenIn)
{
    FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
    auto window = std::make_unique<TestWindow>(200, 100);
    ASSERT_NE(nullptr, window->AttachSkin(kButtons));
    {
        CWindowManagerUI::HeldControl held(window->Manager(), Named(*window, L"b"));
        EXPECT_TRUE(held);
        window.reset();
        EXPECT_FALSE(held);
    }
}

// A handler that the opening of a native child window reaches (a filter of the window's
// focus loss, as the child takes the focus) deletes the control: the opening finishes with the
// child's object whole, and the child goes with the control.
TEST(ControlLifetime, AControlDeletedWhileItOpensItsNativeWindowLetsTheOpeningFinish)
{
    for (const wchar_t *name : {L"edit", L"date"}) {
        for (const bool byOperator : {false, true}) {
            SCOPED_TRACE(wcscmp(name, L"edit") == 0 ? "an edit box" : "a date picker");
            SCOPED_TRACE(byOperator ? "the delete operator" : "Delete");
            FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
            TestWindow window{200, 100};
            CControlUI *control = ShownNativeWindowControl(window, name);
            ASSERT_NE(nullptr, control);
            EXPECT_TRUE(FocusRunningAtTheFocusLoss(window, control, [&] {
                if (byOperator)
                    delete control;
                else
                    control->Delete();
            }));
            EXPECT_TRUE(window.ChildWindows().empty()) << "the native window outlived its control";
            window.PumpPending();
            window.PaintWindow();
        }
    }
}

// A handler that the opening of a native child window reaches (a filter of the window's focus
// loss, as the child takes the focus) takes the control out of its window, or moves it within
// the window: the control, whose own handling of the focus goes on, shows no focus the window
// does not give it.
TEST(ControlLifetime, AControlTakenAwayWhileItOpensItsNativeWindowShowsNoFocus)
{
    for (const wchar_t *name : {L"edit", L"date"}) {
        for (const bool handedBack : {true, false}) {
            SCOPED_TRACE(wcscmp(name, L"edit") == 0 ? "an edit box" : "a date picker");
            SCOPED_TRACE(handedBack ? "handed back" : "moved within the window");
            FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
            TestWindow window{200, 100};
            CControlUI *control = ShownNativeWindowControl(window, name);
            ASSERT_NE(nullptr, control);
            CContainerUI *home = Container(window, L"home");
            EXPECT_TRUE(FocusRunningAtTheFocusLoss(window, control, [&] {
                EXPECT_TRUE(home->Remove(control, true));
                if (!handedBack) {
                    EXPECT_TRUE(home->Add(control));
                }
            }));
            EXPECT_EQ(handedBack ? nullptr : &window.Manager(), control->GetManager());
            EXPECT_EQ(window.Manager().GetFocus() == control, control->IsFocused());
            if (handedBack) {
                EXPECT_FALSE(control->IsFocused());
            }
            window.PumpPending();
            window.PaintWindow();
            if (handedBack)
                delete control;
        }
    }
}

// The combo box's window moves the focus onto an item lent to the open drop-down (an arrow
// key in the combo box's face), and the item's focus handler closes the drop-down: the
// drop-down's manager, whose focus change is still running, lives until it is over.
TEST(ControlLifetime, ADropDownClosedByAFocusChangeOfItsOwnManagerOutlivesIt)
{
    FreedMemoryWatch freed(FreedMemoryWatch::Unmapped);
    TestWindow window{200, 200};
    ASSERT_NE(nullptr, window.AttachSkin(L"<Window><VerticalLayout><Combo name=\"c\" "
                                         L"height=\"30\"><ListLabelElement name=\"ci\" "
                                         L"text=\"x\" height=\"20\"/><ListLabelElement "
                                         L"text=\"y\" height=\"20\"/></Combo>"
                                         L"</VerticalLayout></Window>"));
    window.Show();
    window.PaintWindow();
    auto *combo = static_cast<CComboUI *>(Named(window, L"c"));
    CControlUI *item = Named(window, L"ci");
    combo->SetFocus();
    ASSERT_TRUE(combo->Activate());
    ASSERT_NE(nullptr, combo->GetDropDown());
    HWND popup = combo->GetDropDown()->GetHWND();
    int closed = 0;
    Listener closeIt([&](void *parameter) {
        if (static_cast<ControlEvent *>(parameter)->type == EventSetFocus && closed++ == 0)
            DestroyWindow(popup);
        return true;
    });
    item->EventListeners.Add(closeIt.Delegate());
    window.KeyDown(VK_DOWN);
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(nullptr, combo->GetDropDown());
    item->EventListeners.Remove(closeIt.Delegate());
    window.PumpPending();
    window.PaintWindow();
}

// ---- What a window keeps of the controls it holds ----

// A place outside the list is refused before anything of the control joins the window.
TEST(ControlLifetime, AddAtOutsideTheListBindsNothing)
{
    for (int offset : {-1, 1, 100}) {
        SCOPED_TRACE(offset);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        CContainerUI *home = Container(window, L"home");
        auto *row = new CVerticalLayoutUI;
        row->SetName(L"row");
        auto *inner = new CButtonUI;
        inner->SetName(L"inner");
        ASSERT_TRUE(row->Add(inner));
        const int index = offset < 0 ? offset : home->GetCount() + offset;
        EXPECT_FALSE(home->AddAt(row, index));
        EXPECT_EQ(nullptr, row->GetManager());
        EXPECT_EQ(nullptr, inner->GetManager());
        EXPECT_EQ(nullptr, Named(window, L"row"));
        EXPECT_EQ(nullptr, Named(window, L"inner"));
        EXPECT_FALSE(row->IsHeld());
        EXPECT_TRUE(home->AddAt(row, 0)) << "added at a place in the list";
        EXPECT_EQ(row, Named(window, L"row"));
    }
}

// A move to a place outside the list is refused before the child leaves its place: it stays
// where it was, in its container and its window, and a list or combo box keeps its selection.
TEST(ControlLifetime, SetItemIndexOutsideTheListKeepsTheChild)
{
    const wchar_t kCombo[] = L"<Window><VerticalLayout><Combo name=\"combo\">"
                             L"<ListLabelElement name=\"c0\" text=\"a\" height=\"20\"/>"
                             L"<ListLabelElement name=\"c1\" text=\"b\" height=\"20\"/>"
                             L"</Combo></VerticalLayout></Window>";
    const struct
    {
        const wchar_t *skin;
        const wchar_t *container;
        const wchar_t *child;
    } cases[] = {{kButtons, L"home", L"b"}, {kList, L"list", L"i1"}, {kCombo, L"combo", L"c1"}};
    for (const auto &place : cases) {
        for (int offset : {-1, 0, 3}) {
            SCOPED_TRACE(Narrow(place.container) + " " + std::to_string(offset));
            FreedMemoryWatch freed;
            TestWindow window{200, 100};
            ASSERT_NE(nullptr, window.AttachSkin(place.skin));
            auto *container = static_cast<IContainerUI *>(
                Named(window, place.container)->GetInterface(L"IContainer"));
            CControlUI *child = Named(window, place.child);
            const int count = container->GetCount();
            const int index = container->GetItemIndex(child);
            auto *owner = static_cast<IListOwnerUI *>(
                Named(window, place.container)->GetInterface(L"IListOwner"));
            if (owner)
                owner->SelectItem(index, false, false);
            const int to = offset < 0 ? offset : count + offset;
            EXPECT_FALSE(container->SetItemIndex(child, to));
            EXPECT_EQ(count, container->GetCount());
            EXPECT_EQ(index, container->GetItemIndex(child));
            EXPECT_EQ(child, Named(window, place.child));
            if (owner) {
                EXPECT_EQ(index, owner->GetCurSel());
            }
            EXPECT_TRUE(container->SetItemIndex(child, 0)) << "moved to a place in the list";
            EXPECT_EQ(0, container->GetItemIndex(child));
            window.PaintWindow();
        }
    }
}

// Children a container hands back, by RemoveAll or by going itself, are free: they can be
// added elsewhere, and keep nothing of the window they left.
TEST(ControlLifetime, ChildrenHandedBackByTheirContainerAreFree)
{
    const std::vector<std::pair<const char *, std::function<void(CContainerUI *)>>> ways = {
        {"RemoveAll", [](CContainerUI *box) { box->RemoveAll(); }},
        {"the container deleted", [](CContainerUI *box) {
             dynamic_cast<CContainerUI *>(box->GetParent())->Remove(box, true);
             box->Delete();
         }}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.first);
        FreedMemoryWatch freed;
        auto window = std::make_unique<TestWindow>(200, 100);
        ASSERT_NE(nullptr, window->AttachSkin(kBox));
        auto *box = Container(*window, L"box");
        box->SetDeleteChildrenOnRemove(false);
        CControlUI *b = Named(*window, L"b");
        way.second(box);
        EXPECT_EQ(nullptr, b->GetParent());
        EXPECT_EQ(nullptr, b->GetManager());
        EXPECT_FALSE(freed.Contains(b));
        auto *elsewhere = new CVerticalLayoutUI;
        ASSERT_TRUE(Container(*window, L"home")->Add(elsewhere));
        ASSERT_TRUE(elsewhere->Add(b));
        EXPECT_EQ(b, Named(*window, L"b"));
        elsewhere->Remove(b, true);
        window.reset();
        EXPECT_EQ(nullptr, b->GetManager()) << "after the window went";
        b->Delete();
    }
}

// A control on its way to deletion is refused by every container and window.
TEST(ControlLifetime, AControlQueuedForDeletionIsRefused)
{
    {
        SCOPED_TRACE("a child queued by a deferred Remove, added again");
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kBox));
        CContainerUI *home = Container(window, L"home");
        CControlUI *b = Named(window, L"b");
        ASSERT_TRUE(Container(window, L"box")->Remove(b));
        EXPECT_FALSE(home->Add(b));
        EXPECT_EQ(1, home->GetCount());
        home->SetCover(b);
        EXPECT_EQ(nullptr, home->GetCover()) << "as a cover";
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(b));
        window.PaintWindow();
    }
    {
        SCOPED_TRACE("a root replaced by a handler, attached again in the same handler");
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        window.Show();
        window.PaintWindow();
        CControlUI *old = window.Manager().GetRoot();
        int refused = 0;
        {
            OnNotify handler(window.Manager(), L"click", [&](NotifyMessage &) {
                window.Manager().AttachRootControl(new CVerticalLayoutUI);
                refused += window.Manager().AttachRootControl(old) ? 0 : 1;
            });
            window.Click(20, 20);
        }
        EXPECT_EQ(1, refused);
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(old));
        EXPECT_NE(old, window.Manager().GetRoot());
        window.MouseMove(30, 25);
        window.PaintWindow();
    }
}

// A control whose deletion runs is the deletion's while its destroy listeners run: one of
// them that hands back the children of its container (RemoveAll keeping them) does not hand it
// back, and no container takes it, or it would hold a control freed as soon as they return.
TEST(ControlLifetime, AControlWhoseDestroyListenersRunIsHeldByItsDeletion)
{
    const struct
    {
        const char *how;
        std::function<void(TestWindow &, CControlUI *)> deleteIt;
    } ways[] = {
        {"Delete outside any message", [](TestWindow &, CControlUI *b) { b->Delete(); }},
        {"the delete operator outside any message", [](TestWindow &, CControlUI *b) { delete b; }},
        {"Delete from its own click",
         [](TestWindow &window, CControlUI *b) {
             OnNotify handler(window.Manager(), L"click", [&](NotifyMessage &) { b->Delete(); });
             window.Click(20, 15);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kBox));
        window.Show();
        window.PaintWindow();
        CContainerUI *home = Container(window, L"home");
        CContainerUI *box = Container(window, L"box");
        box->SetDeleteChildrenOnRemove(false);
        CControlUI *b = Named(window, L"b");
        int runs = 0;
        bool heldWhileGoing = false;
        bool addedElsewhere = false;
        Listener handBack([&](void *) {
            ++runs;
            box->RemoveAll();
            heldWhileGoing = b->IsHeld();
            addedElsewhere = home->Add(b);
            return true;
        });
        b->DestroyListeners.Add(handBack.Delegate());
        way.deleteIt(window, b);
        window.PumpPending();
        EXPECT_EQ(1, runs);
        EXPECT_TRUE(heldWhileGoing) << "handed back by RemoveAll while its deletion ran";
        EXPECT_FALSE(addedElsewhere);
        EXPECT_TRUE(freed.Contains(b));
        EXPECT_EQ(1, home->GetCount());
        EXPECT_EQ(nullptr, Named(window, L"b"));
        window.MouseMove(20, 15);
        window.PaintWindow();
    }
}

// An init listener that takes its own control out of the container it is being added to: the
// control is left out, deleted (later or at once) or handed back as the removal says, and the
// container refuses it. The caller tells which from the control itself: only one neither gone
// nor held is still the caller's. The control is new, or one another window handed back.
TEST(ControlLifetime, AnInitListenerThatRemovesItsOwnControlLeavesItOut)
{
    struct Removal
    {
        const char *what;
        bool handBack;
        bool deferred;
    };
    const Removal kRemovals[] = {
        {"Remove(control), deferred", false, true},
        {"Remove(control), at once", false, false},
        {"Remove(control, true)", true, true},
    };
    for (const bool fromAnotherWindow : {false, true}) {
        for (const Removal &removal : kRemovals) {
            SCOPED_TRACE(std::string(removal.what) +
                         (fromAnotherWindow ? ", of a control another window handed back" : ""));
            FreedMemoryWatch freed;
            TestWindow from{200, 100};
            TestWindow window{200, 100};
            ASSERT_NE(nullptr, from.AttachSkin(kButtons));
            ASSERT_NE(nullptr, window.AttachSkin(kButtons));
            CContainerUI *home = Container(window, L"home");
            home->SetDeferredDelete(removal.deferred);
            CControlUI *added = new CButtonUI;
            if (fromAnotherWindow) {
                added = Named(from, L"other");
                ASSERT_TRUE(Container(from, L"home")->Remove(added, true));
            }
            added->SetName(L"added");
            int inits = 0;
            int removed = 0;
            Listener removeIt([&](void *) {
                if (inits++ == 0 && home->Remove(added, removal.handBack))
                    ++removed;
                return true;
            });
            added->InitListeners.Add(removeIt.Delegate());
            {
                CControlUI::LifeCheck life(added);
                EXPECT_FALSE(home->Add(added));
                EXPECT_EQ(!removal.handBack && !removal.deferred, life.IsGone());
            }
            EXPECT_EQ(1, removed);
            EXPECT_EQ(2, home->GetCount());
            EXPECT_EQ(nullptr, Named(window, L"added"));
            if (removal.handBack) {
                EXPECT_FALSE(added->IsHeld());
                EXPECT_EQ(nullptr, added->GetManager());
                EXPECT_EQ(nullptr, added->GetParent());
                EXPECT_TRUE(home->Add(added)) << "added again";
                EXPECT_EQ(added, Named(window, L"added"));
            } else if (removal.deferred) {
                EXPECT_TRUE(added->IsHeld()) << "queued for deletion, not the caller's";
                EXPECT_EQ(nullptr, added->GetParent());
                EXPECT_FALSE(window.Manager().Holds(added));
                EXPECT_FALSE(home->Add(added)) << "a control on its way to deletion";
            }
            window.PumpPending();
            EXPECT_EQ(!removal.handBack, freed.Contains(added));
            window.PaintWindow();
            from.PaintWindow();
        }
    }
}

// An init listener that, while a tree joins a window, takes away either its own control (the
// siblings after it still join, are bound and found by their names) or the top of the tree
// (nothing of the tree stays bound to the window or is found by its name).
TEST(ControlLifetime, AnInitListenerThatTakesAwayPartOfAJoiningTreeLeavesTheRestRightlyBound)
{
    struct TakeAway
    {
        const char *what;
        bool handsBack;
        std::function<void(CContainerUI *holder, CControlUI *taken)> run;
    };
    const TakeAway kWays[] = {
        {"Delete", false, [](CContainerUI *, CControlUI *taken) { taken->Delete(); }},
        {"the delete operator", false, [](CContainerUI *, CControlUI *taken) { delete taken; }},
        {"Remove(control)", false,
         [](CContainerUI *holder, CControlUI *taken) { holder->Remove(taken); }},
        {"Remove(control, true)", true,
         [](CContainerUI *holder, CControlUI *taken) { holder->Remove(taken, true); }},
    };
    for (const bool takesTheTop : {false, true}) {
        for (const TakeAway &way : kWays) {
            SCOPED_TRACE(std::string(way.what) + (takesTheTop ? " of the top" : " of itself"));
            FreedMemoryWatch freed;
            TestWindow window{200, 100};
            ASSERT_NE(nullptr, window.AttachSkin(kButtons));
            CContainerUI *home = Container(window, L"home");
            auto *group = new CVerticalLayoutUI;
            group->SetName(L"group");
            CControlUI *first = new CButtonUI;
            group->Add(first);
            std::vector<CControlUI *> later;
            for (const wchar_t *name : {L"second", L"third"}) {
                later.push_back(new CButtonUI);
                later.back()->SetName(name);
                group->Add(later.back());
            }
            int inits = 0;
            Listener takeAway([&](void *) {
                if (inits++ == 0) {
                    if (takesTheTop)
                        way.run(home, group);
                    else
                        way.run(group, first);
                }
                return true;
            });
            first->InitListeners.Add(takeAway.Delegate());
            const bool added = home->Add(group);
            if (!takesTheTop) {
                EXPECT_TRUE(added);
                EXPECT_EQ(2, group->GetCount());
                for (CControlUI *sibling : later) {
                    EXPECT_EQ(&window.Manager(), sibling->GetManager());
                    EXPECT_TRUE(window.Manager().Holds(sibling));
                    EXPECT_EQ(sibling, Named(window, sibling->GetName().GetData()));
                }
            } else {
                EXPECT_FALSE(added);
                EXPECT_EQ(2, home->GetCount());
                for (const wchar_t *name : {L"group", L"second", L"third"})
                    EXPECT_EQ(nullptr, Named(window, name))
                        << testing::PrintToString(std::wstring(name));
                if (way.handsBack) {
                    EXPECT_EQ(nullptr, group->GetManager());
                    EXPECT_EQ(nullptr, group->GetParent());
                    for (CControlUI *control : later)
                        EXPECT_FALSE(window.Manager().Holds(control));
                    EXPECT_TRUE(home->Add(group)) << "added again";
                    EXPECT_EQ(later.back(), Named(window, L"third"));
                }
            }
            window.PumpPending();
            window.PaintWindow();
            if (way.handsBack && !takesTheTop)
                first->Delete();
        }
    }
}

// An init listener that, while a tree joins a window, hands back a control of the tree already
// walked (its own, or a sibling before it) and puts it back into its container: the control is
// bound to the window as the rest of the tree, at its old place or after the others.
TEST(ControlLifetime, AControlAnInitListenerPutsBackIntoAJoiningTreeIsBound)
{
    struct PutBack
    {
        const char *what;
        bool itsOwn;
        bool atTheEnd;
    };
    const PutBack kWays[] = {
        {"its own, at its place", true, false},
        {"its own, at the end", true, true},
        {"the sibling before it, at its place", false, false},
        {"the sibling before it, at the end", false, true},
    };
    for (const PutBack &way : kWays) {
        SCOPED_TRACE(way.what);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        auto *group = new CVerticalLayoutUI;
        CControlUI *first = new CButtonUI;
        CControlUI *second = new CButtonUI;
        first->SetName(L"first");
        second->SetName(L"second");
        group->Add(first);
        group->Add(second);
        int inits = 0;
        Listener putBack([&](void *) {
            if (inits++ == 0 && group->Remove(first, true)) {
                if (way.atTheEnd)
                    group->Add(first);
                else
                    group->AddAt(first, 0);
            }
            return true;
        });
        (way.itsOwn ? first : second)->InitListeners.Add(putBack.Delegate());
        EXPECT_TRUE(Container(window, L"home")->Add(group));
        EXPECT_EQ(2, group->GetCount());
        for (CControlUI *control : {first, second}) {
            EXPECT_EQ(group, control->GetParent());
            EXPECT_EQ(&window.Manager(), control->GetManager());
            EXPECT_TRUE(window.Manager().Holds(control));
            EXPECT_EQ(control, Named(window, control->GetName().GetData()));
        }
        window.PumpPending();
        window.PaintWindow();
    }
}

// A size listener that deletes its own control with the delete operator while the control is
// laid out: the control's own layout stops there, and the window goes on.
TEST(ControlLifetime, AControlDeletedByItsOwnSizeListenerIsLaidOutNoFurther)
{
    const wchar_t *const kKinds[] = {
        L"<TabLayout name=\"x\"><Button/><Label/></TabLayout>",
        L"<HorizontalLayout name=\"x\"><Button/><Label/></HorizontalLayout>",
        L"<TileLayout name=\"x\" columns=\"2\"><Button/><Label/></TileLayout>",
        L"<Container name=\"x\"><Button/></Container>",
        L"<List name=\"x\"><ListLabelElement text=\"a\"/></List>",
        L"<ScrollBar name=\"x\"/>",
        L"<Edit name=\"x\"/>",
        L"<RichEdit name=\"x\"/>",
        L"<DateTime name=\"x\"/>",
    };
    for (const wchar_t *kind : kKinds) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(kind)));
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        const std::wstring skin = std::wstring(L"<Window><VerticalLayout name=\"home\">") + kind +
                                  L"<Button name=\"after\"/></VerticalLayout></Window>";
        ASSERT_NE(nullptr, window.AttachSkin(skin.c_str()));
        CControlUI *x = Named(window, L"x");
        ASSERT_NE(nullptr, x);
        int sizes = 0;
        Listener deleteIt([&](void *) {
            if (sizes++ == 0)
                delete x;
            return true;
        });
        x->SizeListeners.Add(deleteIt.Delegate());
        x->SetPos(RECT{0, 0, 150, 60}, false);
        EXPECT_EQ(1, sizes);
        EXPECT_EQ(nullptr, Named(window, L"x"));
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(x));
        window.PaintWindow();
        EXPECT_NE(nullptr, Named(window, L"after"));
    }
}

// When a window goes, the destroy listeners of its controls find the tree whole: the
// container and the siblings of their control are there, and still in place.
TEST(ControlLifetime, DestroyListenersAtAWindowsCloseFindTheTreeWhole)
{
    FreedMemoryWatch freed;
    auto window = std::make_unique<TestWindow>(200, 100);
    ASSERT_NE(nullptr,
              window->AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                                 L"<VerticalLayout name=\"box\"><Button name=\"b0\"/>"
                                 L"<Button name=\"b1\"/><Button name=\"b2\"/></VerticalLayout>"
                                 L"</VerticalLayout></Window>"));
    window->Show();
    window->PaintWindow();
    CControlUI *home = Named(*window, L"home");
    CControlUI *box = Named(*window, L"box");
    const std::vector<CControlUI *> buttons = {Named(*window, L"b0"), Named(*window, L"b1"),
                                               Named(*window, L"b2")};
    auto nameOf = [&](CControlUI *control) {
        return freed.Contains(control) ? std::wstring(L"(freed)")
                                       : std::wstring(control->GetName().GetData());
    };
    // Each listener reads its control's container and the box's buttons, through the pointers
    // kept before the window went.
    std::vector<std::wstring> seen;
    std::vector<std::unique_ptr<Listener>> listeners;
    auto listen = [&](CControlUI *control, CControlUI *container) {
        listeners.push_back(std::make_unique<Listener>([&, control, container](void *) {
            std::wstring line = nameOf(control) + L" in " + nameOf(container) + L":";
            for (CControlUI *button : buttons)
                line += L" " + nameOf(button);
            if (control->GetParent() != container)
                line += L" (out of its container)";
            seen.push_back(line);
            return true;
        }));
        control->DestroyListeners.Add(listeners.back()->Delegate());
    };
    listen(box, home);
    for (CControlUI *button : buttons)
        listen(button, box);
    window.reset();
    std::sort(seen.begin(), seen.end());
    const std::vector<std::wstring> expected = {L"b0 in box: b0 b1 b2", L"b1 in box: b0 b1 b2",
                                                L"b2 in box: b0 b1 b2", L"box in home: b0 b1 b2"};
    EXPECT_EQ(expected, seen);
}

// One notifier deletes the sender at once; the later notifiers of the same message get a
// sender that is alive, or none.
TEST(ControlLifetime, LaterNotifiersNeverGetASenderThatWasFreed)
{
    const std::vector<std::pair<const char *, std::function<void(TestWindow &, CControlUI *)>>>
        deletions = {{"delete after Remove(sender, true)",
                      [](TestWindow &w, CControlUI *b) {
                          Container(w, L"home")->Remove(b, true);
                          delete b;
                      }},
                     {"Delete", [](TestWindow &, CControlUI *b) { b->Delete(); }},
                     // The other window's manager, going while the click runs, leaves what
                     // waits to the message loop.
                     {"Delete, then another window deleted", [](TestWindow &, CControlUI *b) {
                          b->Delete();
                          delete new TestWindow{100, 50};
                      }}};
    for (const auto &deletion : deletions) {
        SCOPED_TRACE(deletion.first);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(kButtons));
        window.Show();
        window.PaintWindow();
        CControlUI *b = Named(window, L"b");
        int later = 0;
        int laterFreed = 0;
        {
            OnNotify first(window.Manager(), L"click", [&](NotifyMessage &message) {
                deletion.second(window, message.sender);
            });
            OnNotify second(window.Manager(), L"click", [&](NotifyMessage &message) {
                ++later;
                if (message.sender && freed.Contains(message.sender))
                    ++laterFreed;
                else if (message.sender)
                    message.sender->GetName();
            });
            window.Click(20, 20);
        }
        EXPECT_EQ(1, later);
        EXPECT_EQ(0, laterFreed);
        window.PumpPending();
        EXPECT_TRUE(freed.Contains(b));
        window.MouseMove(30, 25);
        window.PaintWindow();
        window.PumpPending();
    }
}

// ---- The name index ----

// A control that takes another's name and goes gives the name back to the other.
TEST(ControlLifetime, ANameTakenOverIsFoundAgainAfterTheTakerWent)
{
    const std::vector<std::pair<const char *, std::function<void(CContainerUI *, CControlUI *)>>>
        goings = {{"removed and deleted",
                   [](CContainerUI *home, CControlUI *b1) {
                       home->SetDeferredDelete(false);
                       home->Remove(b1);
                   }},
                  {"deleted with delete", [](CContainerUI *, CControlUI *b1) { delete b1; }},
                  {"renamed again", [](CContainerUI *, CControlUI *b1) { b1->SetName(L"b1"); }}};
    for (const auto &going : goings) {
        SCOPED_TRACE(going.first);
        FreedMemoryWatch freed;
        TestWindow window{200, 100};
        ASSERT_NE(nullptr, window.AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                                             L"<Button name=\"b0\"/><Button name=\"b1\"/>"
                                             L"</VerticalLayout></Window>"));
        CControlUI *b0 = Named(window, L"b0");
        CControlUI *b1 = Named(window, L"b1");
        b1->SetName(L"b0");
        EXPECT_EQ(b1, Named(window, L"b0"));
        going.second(Container(window, L"home"), b1);
        EXPECT_EQ(b0, Named(window, L"b0"));
    }
}

// A rename that the application tells the window again (SetName, then IndexName, as the
// header allows) is counted once: when one bearer of the old name goes, the other is found.
TEST(ControlLifetime, ARenameToldTwiceLeavesTheOtherBearersFound)
{
    FreedMemoryWatch freed;
    TestWindow window{200, 100};
    ASSERT_NE(nullptr, window.AttachSkin(L"<Window><VerticalLayout name=\"home\">"
                                         L"<Button name=\"n\"/><Button name=\"n\"/>"
                                         L"<Button name=\"n\"/></VerticalLayout></Window>"));
    CContainerUI *home = Container(window, L"home");
    CControlUI *renamed = home->GetItemAt(0);
    CControlUI *staying = home->GetItemAt(1);
    CControlUI *going = home->GetItemAt(2);
    renamed->SetName(L"m");
    window.Manager().IndexName(renamed, L"n");
    EXPECT_EQ(renamed, Named(window, L"m"));
    home->SetDeferredDelete(false);
    home->Remove(going);
    EXPECT_EQ(staying, Named(window, L"n"));
    home->Remove(renamed);
    EXPECT_EQ(nullptr, Named(window, L"m"));
    EXPECT_EQ(staying, Named(window, L"n"));
}

} // namespace
