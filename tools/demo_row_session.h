#pragma once
// The row window's screenshot tools row a session on the demonstration data: the row
// window sits in the main window's MDI area at the place and size the main window gives
// it, the session recording into a training window minimised behind it.
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <optional>

#include "app/untMain.h"
#include "app/untStartWarmUp.h"
#include "core/qdSettings.h"
#include "core/untTypes.h"
#include "support/demo_row_seams.h"
#include "windows/row/untNewRow.h"
#include "windows/row/untRow.h"
#include "windows/training/untTraining.h"

namespace pelm::tools {

// The row window of a new demonstration session of 2000 m in main, which is shown at
// 1000 x 700; its layout and appearance loaded, not yet connected.
inline TfrmRow* OpenDemoRowWindow(TfrmMain& main) {
    // The program's own icon in the title bars, as the program sets it at its start.
    QApplication::setWindowIcon(ProgramIcon());
    main.SetModalSplash(false);
    main.showNormal();
    main.resize(1000, 700);
    QApplication::processEvents();

    // The session's training window, minimised behind the row window as the main window
    // keeps it.
    auto* training = new TfrmTraining(&main, &main);
    TTraining& record = training->TrainingRecord();
    // The record the new-session dialog hands over once it was shown (its defaults and
    // the training colour a first session gets).
    TfrmNewRow dialog(&main, NewRowSeams{});
    dialog.show();
    QApplication::processEvents();
    dialog.hide();
    record = dialog.Record();
    record.DocumentKey = main.NewTrainingId();
    record.Header.ContentType = ContentUser;
    record.Header.Title.set("Demo session");
    record.Ini.LimitKind = 2;
    record.Ini.LimitDistance = 2000;
    main.AddMDIChild(training);
    if (QMdiSubWindow* sub = TMDIMain::SubWindowOf(training)) sub->showMinimized();
    training->UpdateTraining();

    auto* row = new TfrmRow(&main, training, test::DemoRowSeams());
    main.AddMDIChild(row);
    row->LoadLayout(GetIniFileName(0), static_cast<TWindowSizeMode>(main.Settings.WindowSize));
    row->UpdateAppearance(main.font(), main.Settings.TextColor, main.AppearanceFormColor(), main.Settings.WindowColor);
    row->SessionChanged();
    return row;
}

// Runs the event loop until the row window has shown `strokes` strokes; false after a
// minute without them.
inline bool RowUntil(TfrmRow& row, int strokes) {
    QElapsedTimer t;
    t.start();
    while (row.Logic().LastStroke() < strokes) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace pelm::tools
