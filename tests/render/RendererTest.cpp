#include "Renderer.h"

#include <QTest>

class RendererTest : public QObject {
    Q_OBJECT
private slots:
    void highlightColorIsOpaqueYellow()
    {
        QCOMPARE(Renderer::highlightColor(), QColor::fromRgbF(1.0f, 0.92f, 0.12f));
    }
};

QTEST_MAIN(RendererTest)
#include "RendererTest.moc"
