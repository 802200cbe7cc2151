// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Pixelmarque developers

#include "model/EditState.h"
#include "model/Tool.h"

#include <QTest>

#include <unordered_set>

// Checks the value types of the editing model: tools made from integers, tools as hash keys,
// copies of an edit state and the order of the annotation variant. Integers outside 0 to 3 must
// give no tool, and a tool must give back the integer it came from. A copied state has its own
// item list but shares the base image. The slots keep no state between them.
class EditModelTest : public QObject {
    Q_OBJECT

private slots:
    void toolFromRawValue_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected"); // -1: no tool
        QTest::newRow("text") << 0 << 0;
        QTest::newRow("highlight") << 1 << 1;
        QTest::newRow("blur") << 2 << 2;
        QTest::newRow("crop") << 3 << 3;
        QTest::newRow("four") << 4 << -1;
        QTest::newRow("minus one") << -1 << -1;
        QTest::newRow("int max") << std::numeric_limits<int>::max() << -1;
        QTest::newRow("int min") << std::numeric_limits<int>::min() << -1;
    }
    void toolFromRawValue() {
        QFETCH(int, value);
        QFETCH(int, expected);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        const std::optional<Tool> tool = ::toolFromRawValue(value);
        QCOMPARE(tool.has_value(), expected >= 0);
        if (tool)
            QCOMPARE(rawValue(*tool), expected);
    }

    void toolsHashByCase() {
        const std::unordered_set<Tool> tools{Tool::text, Tool::highlight, Tool::blur, Tool::crop,
                                             Tool::crop};
        // Crop is inserted twice, so five entries leave four.
        QCOMPARE(tools.size(), 4u);
        QVERIFY(tools.contains(Tool::blur));
    }

    void copyingAStateCopiesTheListAndSharesTheImage() {
        const EditState first{makeImageRef(QImage(4, 3, QImage::Format_RGB32)),
                              {HighlightAnnotation{QRectF(0, 0, 2, 2)}}};
        EditState second = first;
        second.items.push_back(BlurAnnotation{QRectF(1, 1, 1, 1)});
        second.items[0] = TextAnnotation{"a", QPointF(0, 0), Qt::red, 12};

        QCOMPARE(first.items.size(), 1u);
        QVERIFY(std::holds_alternative<HighlightAnnotation>(first.items[0]));
        QCOMPARE(std::get<HighlightAnnotation>(first.items[0]).rect, QRectF(0, 0, 2, 2));
        QCOMPARE(second.items.size(), 2u);
        QCOMPARE(second.base.get(), first.base.get());
        // Exactly two owners, the two states: copying added a reference, not another image.
        QCOMPARE(first.base.use_count(), 2);
    }

    void annotationAlternativesKeepTheirOrder() {
        // Code that relies on index() would change meaning if the alternatives were reordered.
        QCOMPARE(Annotation(HighlightAnnotation{}).index(), 0u);
        QCOMPARE(Annotation(BlurAnnotation{}).index(), 1u);
        QCOMPARE(Annotation(TextAnnotation{}).index(), 2u);
    }
};

QTEST_GUILESS_MAIN(EditModelTest)
#include "EditModelTest.moc"
