/*
 * Tests for the container base. Each fixture test builds a 100 by 60 test window whose root is a
 * container with a blue background, adds probe controls through AddProbe and gives the container
 * the whole window with Layout. Deletion is seen through each probe's deletedFlag, painting
 * through pixels read back as RGB without alpha, and hit-testing through FindControl with the
 * HitTest callback below. The ContainerCycle test builds its own tree with no window.
 */
#include "ContainerUI.h"
#include "DibSurface.h"
#include "GdiPainter.h"
#include "ProbeControl.h"
#include "TestWindow.h"
#include "WindowManagerUI.h"

#include <gtest/gtest.h>

using namespace SkinUI;
using namespace SkinUI::Testing;

// The container base on the shared test window: ownership and deletion of children, insets
// and alignment attributes, clipped painting, hit-testing and event routing, and the child
// list operations.
namespace {

// Full-alpha ARGB fills. Pixel reads drop the alpha, so kRed reads back as 0xFF0000 and the
// container's blue background as 0x0000FF.
const DWORD kRed = 0xFFFF0000;
const DWORD kGreen = 0xFF00FF00;
const DWORD kBlue = 0xFF0000FF;

// FindControl passes each control it visits with data pointing at the POINT. This callback answers
// the control when the point lies inside its position, and null otherwise.
CControlUI *HitTest(CControlUI *control, void *data)
{
    return PtInRect(&control->GetPos(), *static_cast<POINT *>(data)) ? control : nullptr;
}

// The default flags 0x15 search from the top. TopFirstSearchFindsTheLastChildFirst shows that 0x05
// returns the earlier of two overlapping children instead.
CControlUI *Find(CContainerUI &container, int x, int y, UINT flags = 0x15)
{
    POINT point = {x, y};
    return container.FindControl(HitTest, &point, flags);
}

class Container : public ::testing::Test
{
protected:
    // The blue background makes any pixel the children leave uncovered read 0x0000FF. Attach binds
    // the container to the window's manager, which each probe then inherits when it is added.
    void SetUp() override
    {
        m_container->SetAttribute(L"bkcolor", L"#FF0000FF");
        m_window.Attach(m_container);
    }

    // When deleted is given, the probe sets it on destruction. A failed Add is only recorded as a
    // test failure, and the probe is still returned.
    ProbeControl *AddProbe(DWORD fill, bool *deleted = nullptr)
    {
        auto *probe = new ProbeControl(nullptr, fill);
        probe->deletedFlag = deleted;
        EXPECT_TRUE(m_container->Add(probe));
        return probe;
    }

    // Layout gives the container the full window, so child positions are in window coordinates.
    void Layout() { m_container->SetPos(RECT{0, 0, 100, 60}, false); }

    TestWindow m_window{100, 60};
    CContainerUI *m_container = new CContainerUI;
};

TEST_F(Container, AnswersItsClassAndInterfaces)
{
    EXPECT_STREQ(m_container->GetClass(), L"Container");
    EXPECT_EQ(m_container->GetInterface(L"Container"), m_container);
    EXPECT_EQ(m_container->GetInterface(L"IContainer"), static_cast<IContainerUI *>(m_container));
    EXPECT_EQ(m_container->GetInterface(L"Control"), static_cast<CControlUI *>(m_container));
    EXPECT_EQ(m_container->GetInterface(L"Button"), nullptr);
}

TEST_F(Container, ChildrenAreDeletedAtOnceOrAfterTheCurrentMessage)
{
    bool kept = false, later = false, atOnce = false;
    ProbeControl *keep = AddProbe(kRed, &kept);
    ProbeControl *removeLater = AddProbe(kRed, &later);
    EXPECT_EQ(keep->GetManager(), &m_window.Manager());
    EXPECT_EQ(keep->GetParent(), m_container);

    // Passing true hands the child back without deleting it. A second Remove of the same child
    // fails because it is no longer in the list.
    EXPECT_TRUE(m_container->Remove(keep, true));
    EXPECT_FALSE(kept) << "handed back to the caller";
    EXPECT_FALSE(m_container->Remove(keep));
    EXPECT_FALSE(m_container->Remove(nullptr));

    EXPECT_TRUE(m_container->Remove(removeLater));
    EXPECT_FALSE(later) << "deleted by the manager after the current message";
    EXPECT_TRUE(m_window.PumpUntil([&] { return later; }));

    // With deferred delete off, RemoveAt deletes the child itself. The pump only lets any pending
    // work finish before the flag is checked.
    m_container->SetDeferredDelete(false);
    AddProbe(kRed, &atOnce);
    EXPECT_TRUE(m_container->RemoveAt(0));
    m_window.PumpPending();
    EXPECT_TRUE(atOnce);
    EXPECT_FALSE(m_container->RemoveAt(0));
    // keep was only detached, so it is freed here.
    keep->Delete();
}

TEST_F(Container, RemoveAllDeletesOnlyWhatItOwns)
{
    bool first = false, second = false;
    m_container->SetDeferredDelete(false);
    // With delete-on-remove off, RemoveAll only detaches, so the probe is still alive and must be
    // deleted by hand.
    m_container->SetDeleteChildrenOnRemove(false);
    ProbeControl *a = AddProbe(kRed, &first);
    m_container->RemoveAll();
    EXPECT_EQ(m_container->GetCount(), 0);
    EXPECT_FALSE(first);
    a->Delete();

    m_container->SetDeleteChildrenOnRemove(true);
    AddProbe(kRed, &second);
    m_container->RemoveAll();
    m_window.PumpPending();
    EXPECT_TRUE(second);

    bool owned = false;
    {
        // A container with no manager still owns its children, and its destructor deletes the
        // child when this scope ends.
        CContainerUI standalone;
        auto *child = new ProbeControl;
        child->deletedFlag = &owned;
        standalone.Add(child);
        EXPECT_EQ(child->GetManager(), nullptr);
    }
    m_window.PumpPending();
    EXPECT_TRUE(owned) << "the container's destructor deletes its children";
}

TEST_F(Container, HiddenContainersHideNewChildren)
{
    m_container->SetVisible(false);
    ProbeControl *child = AddProbe(kRed);
    EXPECT_FALSE(child->IsVisible());
    m_container->SetVisible(true);
    EXPECT_TRUE(child->IsVisible());
}

TEST_F(Container, ChildListOperations)
{
    ProbeControl *c[4];
    for (auto &probe : c)
        probe = AddProbe(kRed);
    // order spells the current child order as letters, where c[0] is 'a' and c[3] is 'd'.
    auto order = [&] {
        std::string text;
        for (int i = 0; i < m_container->GetCount(); ++i)
            for (int k = 0; k < 4; ++k)
                if (m_container->GetItemAt(i) == c[k])
                    text += static_cast<char>('a' + k);
        return text;
    };
    EXPECT_EQ(m_container->GetItemIndex(c[2]), 2);
    EXPECT_EQ(m_container->GetItemAt(4), nullptr);
    EXPECT_EQ(m_container->GetItemAt(-1), nullptr);
    EXPECT_TRUE(m_container->SetItemIndex(c[3], 0));
    EXPECT_EQ(order(), "dabc");
    // a sits at index 1 of "dabc". The run "ab" of two items moves to index 2: "dc" plus "ab"
    // gives "dcab".
    EXPECT_TRUE(m_container->MoveItemRange(c[0], 2, 2));
    EXPECT_EQ(order(), "dcab");
    EXPECT_TRUE(m_container->MoveItemRange(c[2], 2, 1)) << "already there";
    // a is at index 2, so a run of 3 would need indices 2 to 4, but there are only 4 items.
    EXPECT_FALSE(m_container->MoveItemRange(c[0], 3, 0)) << "the run passes the end";
    EXPECT_FALSE(m_container->MoveItemRange(c[0], -1, 0));
    EXPECT_FALSE(m_container->MoveItemRange(nullptr, 1, 0));
    EXPECT_EQ(order(), "dcab");

    auto *stray = new ProbeControl;
    // Index 9 is past the end of the 5-place range. The refusal leaves the control unbound.
    EXPECT_FALSE(m_container->AddAt(stray, 9));
    EXPECT_EQ(nullptr, stray->GetManager()) << "a refused place binds nothing";
    EXPECT_TRUE(m_container->AddAt(stray, 1));
    EXPECT_EQ(m_container->GetItemIndex(stray), 1);
    EXPECT_EQ(m_container->FindSelectable(5, false), -1);
    EXPECT_EQ(m_container->FindSelectable(0, true), -1);
}

// The top of a tree that nothing holds yet (one being built, or a window's root while it is
// attached) put into its own tree would hold itself: every walk over it would go round for ever.
TEST(ContainerCycle, AContainerRefusesItselfAndTheTopOfItsOwnTree)
{
    // top is held by nothing. Deleting it at the end frees middle and bottom through its
    // destructor.
    auto *top = new CContainerUI;
    auto *middle = new CContainerUI;
    auto *bottom = new CContainerUI;
    ASSERT_TRUE(top->Add(middle));
    ASSERT_TRUE(middle->Add(bottom));
    const struct
    {
        const char *what;
        CContainerUI *into;
        CControlUI *added;
    } cases[] = {
        {"the top into its child", middle, top},
        {"the top into its grandchild", bottom, top},
        {"a container into itself", bottom, bottom},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool added = c.into->Add(c.added);
        EXPECT_FALSE(added);
        // If a refused Add were wrongly accepted, the child is detached without deletion so the
        // tree can still be deleted once.
        if (added)
            c.into->Remove(c.added, true);
        EXPECT_EQ(c.into->GetItemIndex(c.added), -1);
    }
    EXPECT_EQ(top->GetParent(), nullptr);
    delete top;
}

TEST_F(Container, InsetsAlignmentAndPaddingAttributes)
{
    m_container->SetAttributeList(
        L"inset=\"10,5,20,15\" childpadding=\"-4\" childalign=\"center\" childvalign=\"bottom\"");
    // A negative padding is stored as 0. center reads back as 1 and bottom as 8.
    EXPECT_EQ(m_container->GetChildPadding(), 0);
    EXPECT_EQ(m_container->GetChildAlign(), 1u);
    EXPECT_EQ(m_container->GetChildVAlign(), 8u);
    // Words the parser does not know leave the earlier values in place.
    m_container->SetAttribute(L"childalign", L"centre");
    m_container->SetAttribute(L"childvalign", L"middle");
    EXPECT_EQ(m_container->GetChildAlign(), 1u);
    EXPECT_EQ(m_container->GetChildVAlign(), 8u);
    m_container->SetAttribute(L"childpadding", L"6");
    EXPECT_EQ(m_container->GetChildPadding(), 6);

    ProbeControl *wide = AddProbe(kRed);
    ProbeControl *narrow = AddProbe(kGreen);
    narrow->SetAttribute(L"maxwidth", L"30");
    narrow->SetAttribute(L"minheight", L"60");
    Layout();
    // The inset 10,5,20,15 on the 100 by 60 rect gives a client area of 10,5,80,45.
    EXPECT_EQ(m_container->GetClientPos().left, 10);
    EXPECT_EQ(m_container->GetClientPos().bottom, 45);
    const RECT wideRect = wide->GetPos();
    EXPECT_EQ(wideRect.left, 10);
    EXPECT_EQ(wideRect.top, 5);
    EXPECT_EQ(wideRect.right, 80);
    EXPECT_EQ(wideRect.bottom, 45);
    // narrow starts at the client left, 10, and maxwidth caps it to 30, so right is 40. minheight
    // 60 from top 5 makes bottom 65, past the client area.
    EXPECT_EQ(narrow->GetPos().right, 40);
    EXPECT_EQ(narrow->GetPos().bottom, 65);
}

TEST_F(Container, ChildrenPaintClippedToTheClientAreaAndFloatingOnesToTheItem)
{
    // The client area becomes 10,10,90,50. big's minwidth of 200 carries it past the right edge at
    // 90.
    m_container->SetAttribute(L"inset", L"10,10,10,10");
    ProbeControl *big = AddProbe(kRed);
    big->SetAttribute(L"minwidth", L"200");
    ProbeControl *floating = AddProbe(kGreen);
    floating->SetAttributeList(L"float=\"true\" pos=\"-5,40,25,70\"");
    Layout();
    EXPECT_EQ(floating->GetPos().left, -5);
    Pixels pixels = m_window.PaintTree(0xFFFFFFFF);
    EXPECT_EQ(pixels.RgbAt(50, 20), 0xFF0000u);
    EXPECT_EQ(pixels.RgbAt(95, 20), 0x0000FFu) << "the child is cut at the client area";
    EXPECT_EQ(pixels.RgbAt(5, 55), 0x00FF00u) << "a floating child reaches into the inset";
    EXPECT_EQ(pixels.RgbAt(50, 5), 0x0000FFu);

    // A paint area that misses the client area still paints the floating child.
    DibSurface surface(100, 60);
    // This paint area, rows 52 to 60, lies below the client bottom of 50. The floating child
    // reaches down to 70, so it is still painted.
    m_container->Paint(surface.Dc(), RECT{0, 52, 100, 60}, nullptr);
    EXPECT_EQ(surface.Rgb(5, 55), 0x00FF00u);
    EXPECT_EQ(surface.Rgb(50, 55), 0x0000FFu);
    EXPECT_EQ(surface.Rgb(50, 20), 0xFFFFFFu) << "outside the paint area";
}

TEST_F(Container, FloatingChildrenArePlacedByRatiosAndOffsets)
{
    ProbeControl *child = AddProbe(kRed);
    // Each ratio of 0.5 anchors an edge at the centre of the 100 by 60 rect, which is (50,30). The
    // pos offsets then give 40,25,60,35.
    child->SetAttributeList(L"float=\"0.5,0.5,0.5,0.5\" pos=\"-10,-5,10,5\"");
    Layout();
    const RECT rect = child->GetPos();
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 25);
    EXPECT_EQ(rect.right, 60);
    EXPECT_EQ(rect.bottom, 35);
}

TEST_F(Container, StopControlEndsPaintingAfterTheEarlierSiblings)
{
    ProbeControl *first = AddProbe(kRed);
    ProbeControl *second = AddProbe(kGreen);
    first->SetAttributeList(L"float=\"true\" pos=\"0,0,50,60\"");
    second->SetAttributeList(L"float=\"true\" pos=\"50,0,100,60\"");
    Layout();
    DibSurface surface(100, 60);
    // Painting stops when it reaches second and returns false, after first has painted.
    EXPECT_FALSE(m_container->Paint(surface.Dc(), RECT{0, 0, 100, 60}, second));
    EXPECT_EQ(surface.Rgb(25, 30), 0xFF0000u);
    EXPECT_EQ(surface.Rgb(75, 30), 0x0000FFu) << "the stop control is not painted";
    surface.Fill(0xFFFFFFFF);
    // When the stop control is the container itself, nothing is painted over the white fill.
    EXPECT_FALSE(m_container->Paint(surface.Dc(), RECT{0, 0, 100, 60}, m_container));
    EXPECT_EQ(surface.Rgb(25, 30), 0xFFFFFFu);
}

TEST_F(Container, HitTestingStaysInTheClientAreaUnlessAChildFloats)
{
    m_container->SetAttribute(L"inset", L"10,10,10,10");
    ProbeControl *big = AddProbe(kRed);
    big->SetAttribute(L"minwidth", L"200");
    ProbeControl *floating = AddProbe(kGreen);
    floating->SetAttributeList(L"float=\"true\" pos=\"0,0,8,8\"");
    Layout();
    EXPECT_EQ(Find(*m_container, 50, 30), big);
    // x of 95 lies inside big's rect but outside the client area, which ends at 90, so the
    // container answers itself.
    EXPECT_EQ(Find(*m_container, 95, 30), m_container) << "scrolled-out part of a child";
    // The floating child is found even though (4,4) lies in the inset.
    EXPECT_EQ(Find(*m_container, 4, 4), floating);
    EXPECT_EQ(m_window.Manager().FindControlAtPoint(POINT{4, 4}), floating);

    // With mousechild off, the container answers itself instead of any child.
    m_container->SetAttribute(L"mousechild", L"false");
    EXPECT_EQ(Find(*m_container, 50, 30), m_container);
    m_container->SetAttribute(L"mousechild", L"true");
    m_container->SetMouseEnabled(false);
    // A mouse-disabled container never answers itself, but its children are still found.
    EXPECT_EQ(Find(*m_container, 95, 30), nullptr);
    EXPECT_EQ(Find(*m_container, 50, 30), big);
}

TEST_F(Container, TopFirstSearchFindsTheLastChildFirst)
{
    ProbeControl *below = AddProbe(kRed);
    ProbeControl *above = AddProbe(kGreen);
    Layout();
    EXPECT_EQ(Find(*m_container, 50, 30, 0x15), above);
    EXPECT_EQ(Find(*m_container, 50, 30, 0x05), below);
}

TEST_F(Container, MouseEventsOfAMouseDisabledContainerGoToItsParent)
{
    auto *parent = new ProbeParent;
    auto *inner = new CContainerUI;
    parent->Add(inner, RECT{0, 0, 100, 60});
    m_window.Attach(parent);
    inner->SetMouseEnabled(false);
    ControlEvent move;
    move.type = EventMouseMove;
    // The mouse event of a mouse-disabled container is passed to the parent.
    inner->DoEvent(move);
    EXPECT_EQ(parent->CountOf(EventMouseMove), 1);

    ControlEvent focus;
    focus.type = EventSetFocus;
    // Focus events stay with the container even while it is mouse-disabled.
    inner->DoEvent(focus);
    EXPECT_TRUE(inner->IsFocused());
    EXPECT_EQ(parent->CountOf(EventSetFocus), 0);
    focus.type = EventKillFocus;
    inner->DoEvent(focus);
    EXPECT_FALSE(inner->IsFocused());

    inner->SetMouseEnabled(true);
    ControlEvent key;
    key.type = EventKeyDown;
    inner->DoEvent(key);
    EXPECT_EQ(parent->CountOf(EventKeyDown), 1) << "without scroll bars keys go up";
}

} // namespace

namespace {

TEST_F(Container, TreeRendersIntoABitmapUpToTheStopControl)
{
    ProbeControl *left = AddProbe(kRed);
    ProbeControl *right = AddProbe(kGreen);
    left->SetAttributeList(L"float=\"true\" pos=\"0,0,50,60\"");
    right->SetAttributeList(L"float=\"true\" pos=\"50,0,100,60\"");
    Layout();

    // The rect 40,10,60,30 becomes a 20 by 20 bitmap. Bitmap point (0,0) maps to window point
    // (40,10) in the red child, and (19,19) maps to (59,29) in the green one.
    HBITMAP whole =
        CGdiPainter::RenderToBitmap(&m_window.Manager(), RECT{40, 10, 60, 30}, nullptr, 0);
    ASSERT_NE(whole, nullptr);
    Pixels pixels = ReadBitmap(whole);
    DeleteObject(whole);
    ASSERT_EQ(pixels.width, 20);
    ASSERT_EQ(pixels.height, 20);
    EXPECT_EQ(pixels.RgbAt(0, 0), 0xFF0000u);
    EXPECT_EQ(pixels.RgbAt(19, 19), 0x00FF00u);

    HBITMAP stopped =
        CGdiPainter::RenderToBitmap(&m_window.Manager(), RECT{40, 10, 60, 30}, right, 0x80FFFFFF);
    ASSERT_NE(stopped, nullptr);
    pixels = ReadBitmap(stopped);
    DeleteObject(stopped);
    EXPECT_TRUE(NearColor(pixels.RgbAt(0, 0), 0xFF7F7F)) << "the colour is laid over it";
    EXPECT_NE(pixels.RgbAt(19, 19) & 0x00FF00, 0x00FF00u) << "painting stopped before it";
    EXPECT_EQ(CGdiPainter::RenderToBitmap(nullptr, RECT{0, 0, 10, 10}, nullptr, 0), nullptr);
}

} // namespace
