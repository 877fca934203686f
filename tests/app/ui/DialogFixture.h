#pragma once
// What the tests of the program's dialogs in their real windows share: a service job whose import
// asks every question, and a person's ways with lists and fields.

#include "DialogDriver.h"
#include "GpStandIn.h"

#include <QListWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace DialogFixture {

// A service job "School 2024" with the albums A and B, one participant in each; the one in A has
// two index photos, "a_first.jpg" and "b_last.jpg". Returns the job's identifier.
inline qint64 AddDoublesSchool(GpStandIn& AServer)
{
    GpStandInJob school;
    school.Name = QStringLiteral("School 2024");
    school.InternalName = QStringLiteral("school-2024");
    const qint64 job = AServer.AddJob(school);
    const qint64 a = AServer.AddGallery(job, QStringLiteral("A"));
    const qint64 b = AServer.AddGallery(job, QStringLiteral("B"));
    const auto person = [&](const QString& ACode) {
        GpStandInParticipant participant;
        participant.JobId = job;
        participant.Values =
            QStringList{"Ann", "Adams",   "f",     "2015-01-02",  "School", "I-" + ACode, "Team", "Mr T",
                        "",    "Main St", "12345", "Springfield", "IL",     ACode,        "41"};
        return AServer.AddParticipant(participant);
    };
    const auto photo = [&](const QString& AName, qint64 AGallery, int AParticipant) {
        GpStandInPhoto p;
        p.JobId = job;
        p.GalleryId = AGallery;
        p.FileName = AName;
        p.IndexPhoto = true;
        p.Participant = AParticipant;
        p.Bytes = GpStandIn::MakePortraitJpeg(AParticipant);
        AServer.AddPhoto(p);
    };
    const int adams = person(QStringLiteral("AA-1"));
    photo(QStringLiteral("a_first.jpg"), a, adams);
    photo(QStringLiteral("b_last.jpg"), a, adams);
    photo(QStringLiteral("meyer.jpg"), b, person(QStringLiteral("MM-2")));
    return job;
}

// A left click on the list's row with this text, on the text (right of a check box).
inline void ClickListRow(QListWidget* AList, const QString& AText)
{
    ASSERT_NE(AList, nullptr);
    const QList<QListWidgetItem*> rows = AList->findItems(AText, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << AText.toStdString();
    const QRect rect = AList->visualItemRect(rows.first());
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.left() + rect.width() / 2, rect.center().y()));
}

// Everything in a field replaced by the typed text, as a person does it: a click, select all, type.
inline void Retype(QWidget* AField, const QString& AText)
{
    DialogDriver::ClickInto(AField);
    DialogDriver::Press(Qt::Key_A, Qt::ControlModifier);
    DialogDriver::Type(AText);
}

} // namespace DialogFixture
