/*
 * Tests CShadowWindow against real top-level widgets: each test shows a frameless parent, attaches
 * a shadow, and checks the shadow surface's geometry, pixels, visibility and status as the parent
 * moves, resizes, hides, minimises or is destroyed. configureAsDialog sets the parameters that
 * every expected geometry and alpha below assumes. initTestCase must run first, since the shadow
 * class can be registered only once per process. The tests also check the registry behind shadowOf
 * and registeredCount, which has to be empty again after each teardown order.
 */
#include "CShadowWindow.h"
#include "WindowWaits.h"

#include <QImage>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

void configureAsDialog(CShadowWindow &shadow)
{
    shadow.setColor(0x5F5D5C);
    shadow.setDarkness(100);
    shadow.setSize(5);
    shadow.setPosition(1, 1);
    shadow.setSharpness(19);
}

// Frameless, so that the geometry set is the window's own and the shadow's expected rectangles
// follow from it alone.
std::unique_ptr<QWidget> frameless(const QRect &geometry)
{
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    widget->setGeometry(geometry);
    return widget;
}

QImage shadowImage(CShadowWindow &shadow)
{
    // Converted to premultiplied ARGB so that qAlpha reads the shadow's coverage straight from
    // each pixel.
    return shadow.shadowWidget()->grab().toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestCShadowWindowQt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsMovesAndResizes();
    void paintsTheComputedShadow();
    void sizeWithoutAreaKeepsTheLastShadow();
    void hiddenWithHiddenOrMinimisedParent();
    void parentDestroyedFirst();
    void shadowDeletedFirst();
    void oneShadowPerParent();
    void settersRefuseOutOfRange();
};

void TestCShadowWindowQt::initTestCase()
{
    // The first registration succeeds and a second is refused.
    QVERIFY(registerShadowClass(nullptr));
    QVERIFY(!registerShadowClass(nullptr));
}

void TestCShadowWindowQt::followsMovesAndResizes()
{
    auto parent = frameless(QRect(100, 100, 200, 120));
    parent->show();
    QVERIFY(waitForExposed(parent.get()));
    CShadowWindow shadow;
    shadow.attach(parent.get());
    configureAsDialog(shadow);
    QWidget *surface = shadow.shadowWidget();
    QVERIFY(surface);
    QCOMPARE(shadow.status(), uint8_t(7));
    QVERIFY(surface->isVisible());
    QVERIFY(surface->windowFlags() & Qt::WindowTransparentForInput);
    QVERIFY(surface->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The expected rectangle is x − size + offset by width + 2·size: 100 − 5 + 1 = 96, 200 + 10 =
    // 210, 120 + 10 = 130.
    QCOMPARE(surface->geometry(), QRect(96, 96, 210, 130));

    parent->move(300, 40);
    // 300 − 5 + 1 = 296 and 40 − 5 + 1 = 36; the size stays 210 by 130.
    QTRY_COMPARE_WITH_TIMEOUT(surface->geometry(), QRect(296, 36, 210, 130), kWindowWaitMs);

    parent->resize(150, 100);
    // 150 + 10 = 160 and 100 + 10 = 110, while the position stays.
    QTRY_COMPARE_WITH_TIMEOUT(surface->geometry(), QRect(296, 36, 160, 110), kWindowWaitMs);

    parent->resize(260, 180);
    QTRY_COMPARE_WITH_TIMEOUT(surface->geometry(), QRect(296, 36, 270, 190), kWindowWaitMs);
}

void TestCShadowWindowQt::paintsTheComputedShadow()
{
    auto parent = frameless(QRect(50, 50, 100, 60));
    parent->show();
    QVERIFY(waitForExposed(parent.get()));
    CShadowWindow shadow;
    shadow.attach(parent.get());
    configureAsDialog(shadow);
    const QImage image = shadowImage(shadow);
    // The 100 by 60 parent grows by 2 · 5 in each direction.
    QCOMPARE(image.size(), QSize(110, 70));
    QCOMPARE(qAlpha(image.pixel(0, 35)), 5);
    QCOMPARE(qAlpha(image.pixel(3, 35)), 19);
    // Alpha 0 at the middle of the surface.
    QCOMPARE(qAlpha(image.pixel(50, 35)), 0);
    QCOMPARE(qAlpha(image.pixel(104, 35)), 30);
}

// A size that eats the whole parent leaves no bitmap to draw: the last shadow stays.
void TestCShadowWindowQt::sizeWithoutAreaKeepsTheLastShadow()
{
    auto parent = frameless(QRect(50, 50, 30, 30));
    parent->show();
    QVERIFY(waitForExposed(parent.get()));
    CShadowWindow shadow;
    shadow.attach(parent.get());
    configureAsDialog(shadow);
    QCOMPARE(shadow.shadowWidget()->geometry(), QRect(46, 46, 40, 40));
    // 30 + 2 · (−15) = 0: the setter accepts the size although no bitmap can be drawn.
    QVERIFY(shadow.setSize(-15));
    QVERIFY(shadow.setSize(-20));
    QCOMPARE(shadow.parameters().size, int8_t(-20));
    // The geometry of size 5 stays, as does the image below.
    QCOMPARE(shadow.shadowWidget()->geometry(), QRect(46, 46, 40, 40));
    QCOMPARE(shadowImage(shadow).size(), QSize(40, 40));
}

void TestCShadowWindowQt::hiddenWithHiddenOrMinimisedParent()
{
    auto parent = frameless(QRect(100, 100, 200, 120));
    CShadowWindow shadow;
    shadow.attach(parent.get());
    // Attached to a hidden parent, the shadow is enabled but not shown.
    QCOMPARE(shadow.status(), uint8_t(ShadowState::Enabled));
    QVERIFY(!shadow.shadowWidget()->isVisible());

    parent->show();
    QTRY_VERIFY_WITH_TIMEOUT(shadow.shadowWidget()->isVisible(), kWindowWaitMs);
    QCOMPARE(shadow.status(), uint8_t(7));

    parent->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!shadow.shadowWidget()->isVisible(), kWindowWaitMs);
    QVERIFY(!(shadow.status() & ShadowState::ShadowShown));

    parent->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(shadow.shadowWidget()->isVisible(), kWindowWaitMs);

    parent->showMaximized();
    // A maximised parent hides its shadow just as a minimised one does.
    QTRY_VERIFY_WITH_TIMEOUT(!shadow.shadowWidget()->isVisible(), kWindowWaitMs);
    parent->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(shadow.shadowWidget()->isVisible(), kWindowWaitMs);

    parent->hide();
    // Checked without waiting: hiding the parent hides the shadow at once.
    QVERIFY(!shadow.shadowWidget()->isVisible());
    QCOMPARE(shadow.status(), uint8_t(ShadowState::Enabled));
}

void TestCShadowWindowQt::parentDestroyedFirst()
{
    auto parent = frameless(QRect(10, 10, 80, 80));
    parent->show();
    auto shadow = std::make_unique<CShadowWindow>();
    shadow->attach(parent.get());
    QCOMPARE(CShadowWindow::shadowOf(parent.get()), shadow.get());
    parent.reset();
    // Destroying the parent unregisters it and drops the shadow's surface, while the CShadowWindow
    // object lives on.
    QCOMPARE(CShadowWindow::registeredCount(), 0);
    QCOMPARE(shadow->shadowWidget(), nullptr);
    shadow->setSize(3); // no window to render into: harmless
    shadow.reset();
}

void TestCShadowWindowQt::shadowDeletedFirst()
{
    auto parent = frameless(QRect(10, 10, 80, 80));
    parent->show();
    QVERIFY(waitForExposed(parent.get()));
    auto shadow = std::make_unique<CShadowWindow>();
    shadow->attach(parent.get());
    QPointer<QWidget> surface = shadow->shadowWidget();
    shadow.reset();
    // Deleting the shadow deletes its surface too.
    QVERIFY(surface.isNull());
    QCOMPARE(CShadowWindow::registeredCount(), 0);
    // Events of the parent must not reach the deleted object.
    parent->move(40, 40);
    parent->resize(120, 90);
    parent->hide();
    parent->show();
    // Lets the events of the moves and the hide and show be delivered before the parent is reused.
    QTest::qWait(20);

    CShadowWindow again;
    again.attach(parent.get());
    // After the deletion the parent is free, so a new shadow can attach to it.
    QCOMPARE(CShadowWindow::shadowOf(parent.get()), &again);
}

void TestCShadowWindowQt::oneShadowPerParent()
{
    auto parent = frameless(QRect(10, 10, 80, 80));
    parent->show();
    CShadowWindow first, second;
    first.attach(parent.get());
    second.attach(parent.get());
    first.attach(parent.get());
    QCOMPARE(CShadowWindow::registeredCount(), 1);
    // The second attach to an already shadowed parent is refused: no surface and a status of 0.
    QCOMPARE(second.shadowWidget(), nullptr);
    QCOMPARE(second.status(), uint8_t(0));
}

void TestCShadowWindowQt::settersRefuseOutOfRange()
{
    CShadowWindow shadow;
    QVERIFY(!shadow.setDarkness(256));
    QVERIFY(!shadow.setPosition(21, 0));
    QVERIFY(!shadow.setPosition(0, -21));
    // The refused calls leave the defaults untouched.
    QCOMPARE(shadow.parameters().darkness, uint8_t(150));
    QCOMPARE(shadow.parameters().xOffset, int8_t(5));
    QVERIFY(shadow.setPosition(-20, 20));
    QCOMPARE(shadow.parameters().xOffset, int8_t(-20));
    QCOMPARE(shadow.parameters().yOffset, int8_t(20));
    // Quorvane takes any byte for size and sharpness: the low byte is kept.
    QVERIFY(shadow.setSize(0x1FE));
    // 0x1FE keeps its low byte 0xFE, which reads as −2 in an int8_t; likewise 300 − 256 = 44
    // below.
    QCOMPARE(shadow.parameters().size, int8_t(-2));
    QVERIFY(shadow.setSharpness(300));
    QCOMPARE(shadow.parameters().sharpness, uint8_t(44));
}

QTEST_MAIN(TestCShadowWindowQt)
#include "tst_CShadowWindowQt.moc"
