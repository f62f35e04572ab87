// Draws the value options dialog offscreen at its default size and saves it as a PNG, for
// the documentation (docs/value-options-dialog.png): the options of the power value of a
// row window's values, with a bar, its average and a history to show in the preview.
// With --dark on the tools' dark palette (docs/value-options-dialog-dark.png).
//
//   value_options_screenshot <out.png> [--dark]
#include <QApplication>
#include <QPixmap>

#include "core/colornames.h"
#include "core/untCharts.h"
#include "tools/screenshot_main.h"
#include "windows/values/ValueArea.h"
#include "windows/values/untValueOptions.h"

namespace {

using namespace pelm;

int Shoot(const char* out) {
    BuildStrokeParameters();
    TValueData values;
    for (int p = 0; p < static_cast<int>(StrokeParameters.size()); ++p) {
        const ParameterType& param = StrokeParameters[static_cast<std::size_t>(p)];
        if (param.Order >= 0) values.AddItem(p, param.ShortName, param.LongName, param.Format);
    }
    constexpr std::int32_t kPower = 1;
    TValueItem power = values.GetItem(kPower);
    power.Min = 0;
    power.Max = 400;
    power.Step = 50;
    power.Flags = vfBar | vfBarGrid | vfBarAverage | vfHistory | vfHistoryLeft | vfMinMax;
    values.SetItem(kPower, power);
    // A rower settling in around 250 W.
    for (double watts : {180, 215, 236, 251, 262, 244, 258, 249, 266, 241, 255, 247, 260,
                         252, 238, 257, 249, 263, 246, 254, 259, 243, 250, 261, 256})
        values.SetValue(kPower, true, watts);

    TValueArea area;
    area.resize(300, 120);
    area.SetData(&values);
    TfrmValueOptions dialog;
    dialog.SetArea(area);
    dialog.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    dialog.Item = values.GetItem(kPower);
    dialog.show();
    QApplication::processEvents();
    dialog.RefreshPreview();
    QApplication::processEvents();
    return dialog.grab().save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dark = tools::TakeDarkFlag(argc, argv);
    if (!tools::HasPictureFile(argc, "value_options_screenshot <out.png> [--dark]")) return 2;
    return tools::ShootInThrowawayHome(argc, argv, dark ? tools::ShotLook::Dark : tools::ShotLook::Platform, argv[1],
                                       [argv](const char*) { return Shoot(argv[1]); });
}
