#pragma once
// A sweep over a window as a user sees it: every page of its page controls chosen in
// turn, and on each the texts, places, scroll bars, colours, icons and marks of every
// control in sight measured, whatever the window is. What does not hold is gathered, one
// line each (window, the control's path, its text, the measure), so one run lists every
// fault.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <qcustomplot.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/qt_wait.h"
#include "support/text_contrast.h"
#include "support/text_fit.h"
#include "support/window_input.h"
#include "ui/gridmodel.h"
#include "ui/pagecontrol.h"
#include "ui/untColors.h"

namespace pelm::test {

// Lines and marks of a chart stand out from its ground as any other drawn shape must.
constexpr double kLineContrast = 3.0;

class SweepFindings {
public:
    // Colours the user gave their data (a training's pen): a chart draws those lines as
    // picked, so only the program's own lines are held to the ground.
    std::vector<QColor> dataColours;

    void Add(const std::string& where, const std::string& path, const QString& text, const std::string& measure) {
        const std::string line = where + " | " + path + " | \"" + text.left(60).toStdString() + "\" | " + measure;
        lines_.insert(line);
    }
    bool Empty() const { return lines_.empty(); }
    std::size_t Count() const { return lines_.size(); }
    std::string Text() const {
        std::string all;
        for (const std::string& l : lines_) all += "  " + l + "\n";
        return all;
    }

private:
    std::set<std::string> lines_;  // a control seen on several pages is listed once
};

namespace sweep {

inline std::string Name(const QObject* o) {
    const QString name = o->objectName();
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) return name.toStdString();
    return o->metaObject()->className();
}

// The control's place below its window: the names (or classes) of its parents.
inline std::string PathOf(const QWidget* w) {
    std::vector<std::string> parts;
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        parts.push_back(Name(p));
        if (p->isWindow()) break;
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    return path;
}

inline std::string Px(int a, int b) { return std::to_string(a) + " x " + std::to_string(b); }

// A text's extent in a font, several lines and mnemonic marks as a control draws them.
inline QSize TextSize(const QFont& font, const QString& text) {
    const QFontMetrics m(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) width = std::max(width, m.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
    return {width, static_cast<int>(lines.size()) * m.height()};
}

// The extent of a label's text: laid out as rich text when the label shows it so.
inline QSize LabelTextSize(const QLabel& label) {
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich) return TextSize(label.font(), label.text());
    QTextDocument doc;
    doc.setDefaultFont(label.font());
    doc.setDocumentMargin(0);
    doc.setHtml(label.text());
    return {static_cast<int>(std::ceil(doc.idealWidth())), static_cast<int>(std::ceil(doc.size().height()))};
}

inline bool Shown(const QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

inline bool InViewport(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    if (p == nullptr) return false;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    return area != nullptr && area->viewport() == p;
}

inline bool InsideMaximised(const QWidget* w) {
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget())
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(p)) return sub->isMaximized();
    return false;
}

// ---- Texts whole -----------------------------------------------------------------------

// A combo given a length of its own (a long filter) and a folder's path (as long as the
// folders are deep) show what fits.
inline bool ShowsWhatFits(const QWidget* w) {
    const auto* combo = qobject_cast<const QComboBox*>(w);
    if (combo == nullptr) return false;
    return (combo->minimumContentsLength() > 0 &&
            combo->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) ||
           combo->currentText().startsWith(QLatin1Char('/'));
}

inline void CheckCells(QAbstractItemView* view, const std::string& where, SweepFindings& f) {
    QAbstractItemModel* model = view->model();
    if (model == nullptr) return;
    const QString path = QString::fromStdString(PathOf(view));
    auto* table = qobject_cast<QTableView*>(view);
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int rows = std::min(model->rowCount(), 400);
    const int columns = std::min(model->columnCount(), 60);
    for (int r = 0; r < rows; ++r) {
        if (table != nullptr && table->isRowHidden(r)) continue;
        for (int c = 0; c < columns; ++c) {
            if (table != nullptr && table->isColumnHidden(c)) continue;
            if (table == nullptr && c > 0) break;
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QVariant fontData = index.data(Qt::FontRole);
            const QFont font = fontData.isValid() ? fontData.value<QFont>() : view->font();
            const QSize need = TextSize(font, text);
            if (table != nullptr) {
                const int width = table->columnWidth(c);
                const int height = table->rowHeight(r);
                // The program's grids draw a cell's text 2 pixels in, the grid line at its
                // right; the style's own cells elide a text that passes their margins.
                int room = qobject_cast<StringGridDelegate*>(view->itemDelegate()) != nullptr
                               ? width - StringGridDelegate::kTextMargin - 1
                               : width - margin;
                if (index.data(Qt::DecorationRole).isValid())
                    room -= view->iconSize().width() > 0 ? view->iconSize().width() : 16;
                if (index.data(Qt::CheckStateRole).isValid())
                    room -= view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 4;
                if (need.width() > room || need.height() > height)
                    f.Add(where, path.toStdString() + "[" + std::to_string(r) + "," + std::to_string(c) + "]", text,
                          "cell needs " + Px(need.width(), need.height()) + ", has " + Px(room, height));
            } else {
                // A list or tree: each item as tall as its text.
                const QRect rect = view->visualRect(index);
                if (rect.isValid() && rect.height() < QFontMetrics(font).height())
                    f.Add(where, path.toStdString() + "[" + std::to_string(r) + "]", text,
                          "item " + std::to_string(rect.height()) + " px high for a " +
                              std::to_string(QFontMetrics(font).height()) + " px line");
            }
        }
    }
}

inline void CheckHeader(QHeaderView* header, const std::string& where, SweepFindings& f) {
    QAbstractItemModel* model = header->model();
    if (model == nullptr) return;
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int count = std::min(header->count(), 400);
    for (int s = 0; s < count; ++s) {
        if (header->isSectionHidden(s) || header->sectionSize(s) <= 0) continue;
        const QString text = model->headerData(s, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        const QSize need = TextSize(header->font(), text);
        const bool across = header->orientation() == Qt::Horizontal;
        const int room = (across ? header->sectionSize(s) : header->width()) - margin;
        const int height = across ? header->height() : header->sectionSize(s);
        if (need.width() > room || need.height() > height)
            f.Add(where, PathOf(header) + "[" + std::to_string(s) + "]", text,
                  "header section needs " + Px(need.width() + margin, need.height()) + ", has " +
                      Px(room + margin, height));
    }
}

inline void CheckTexts(QWidget* window, const std::string& where, SweepFindings& f) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shown(w)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap()) continue;
            const QSize need = LabelTextSize(*label);
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
            if (need.width() > room.width() || need.height() > room.height())
                f.Add(where, PathOf(w), label->text(),
                      "needs " + Px(need.width(), need.height()) + ", has " + Px(room.width(), room.height()));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QPushButton*>(w)) {
            // A combo given a length of its own (a folder, a long filter) shows what fits.
            if (ShowsWhatFits(w)) continue;
            TextRoom r = RoomOf(*w);
            if (r.text.isEmpty()) continue;
            if (auto* button = qobject_cast<QPushButton*>(w); button != nullptr && !button->icon().isNull())
                r.room -= button->iconSize().width() + 4;
            if (!r.Fits()) f.Add(where, PathOf(w), r.text, r.Describe());
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
            if (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()) continue;
            const QSize need = TextSize(tool->font(), tool->text());
            const int room = tool->width() - 4;
            if (need.width() > room || need.height() > tool->height())
                f.Add(where, PathOf(w), tool->text(),
                      "needs " + Px(need.width(), need.height()) + ", has " + Px(room, tool->height()));
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i)) continue;
                const QSize need = TextSize(bar->font(), bar->tabText(i));
                const QRect rect = bar->tabRect(i);
                if (need.width() + space > rect.width() || need.height() > rect.height())
                    f.Add(where, PathOf(w) + "[" + std::to_string(i) + "]", bar->tabText(i),
                          "tab needs " + Px(need.width() + space, need.height()) + ", has " +
                              Px(rect.width(), rect.height()));
                if (!bar->rect().contains(rect))
                    f.Add(where, PathOf(w) + "[" + std::to_string(i) + "]", bar->tabText(i),
                          "tab lies outside its bar's " + Px(bar->width(), bar->height()));
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            CheckHeader(header, where, f);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (qobject_cast<QComboBox*>(view->parentWidget()) == nullptr) CheckCells(view, where, f);
        }
        // Fields squeezed below the height their text needs.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)) {
            if (qobject_cast<QComboBox*>(w->parentWidget()) != nullptr ||
                qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr)
                continue;
            const int need = w->minimumSizeHint().height();
            if (w->height() < need)
                f.Add(where, PathOf(w), QString(), "field " + std::to_string(w->height()) + " px high, needs " +
                                                       std::to_string(need));
        }
    }
}

// ---- Everything within reach -----------------------------------------------------------

inline void CheckReach(QWidget* window, const std::string& where, SweepFindings& f) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shown(w) || w->isWindow()) continue;
        QWidget* parent = w->parentWidget();
        if (parent == nullptr || qobject_cast<QMdiSubWindow*>(w) != nullptr) continue;
        if (InViewport(w)) {
            // A scroll area's content: reachable unless its scroll bar is switched off.
            auto* area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
            if (qobject_cast<QMdiArea*>(area) != nullptr || qobject_cast<QAbstractItemView*>(area) != nullptr)
                continue;
            const bool downOff = area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
            const bool acrossOff = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
            if ((downOff && w->geometry().bottom() > parent->height() - 1 + area->verticalScrollBar()->maximum()) ||
                (acrossOff && w->geometry().right() > parent->width() - 1 + area->horizontalScrollBar()->maximum()))
                f.Add(where, PathOf(w), QString(),
                      "content " + Px(w->width(), w->height()) + " beyond a scroll area of " +
                          Px(parent->width(), parent->height()) + " that cannot scroll there");
            continue;
        }
        if (qobject_cast<QTabBar*>(parent) != nullptr || qobject_cast<QMenuBar*>(parent) != nullptr) continue;
        if (!parent->rect().contains(w->geometry()))
            f.Add(where, PathOf(w), QString(),
                  "placed at " + std::to_string(w->x()) + "," + std::to_string(w->y()) + " (" +
                      Px(w->width(), w->height()) + ") outside its parent's " +
                      Px(parent->width(), parent->height()));
    }
}

// ---- Scroll bars only where asked for ----------------------------------------------------

inline void CheckScrollBars(QWidget* window, const std::string& where, SweepFindings& f) {
    const bool dialog = qobject_cast<QDialog*>(window) != nullptr;
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
        if (!Shown(area)) continue;
        if (auto* mdi = qobject_cast<QMdiArea*>(area)) {
            for (QScrollBar* bar : {mdi->horizontalScrollBar(), mdi->verticalScrollBar()})
                if (bar->isVisible())
                    f.Add(where, PathOf(mdi), QString(),
                          std::string(bar == mdi->horizontalScrollBar() ? "horizontal" : "vertical") +
                              " scroll bar on the document area");
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (sub->isMaximized() && sub->geometry() != mdi->viewport()->rect())
                    f.Add(where, PathOf(sub), sub->windowTitle(),
                          "maximised at " + std::to_string(sub->x()) + "," + std::to_string(sub->y()) + " " +
                              Px(sub->width(), sub->height()) + " in an area of " +
                              Px(mdi->viewport()->width(), mdi->viewport()->height()));
            continue;
        }
        if (InsideMaximised(area)) continue;
        const auto unasked = [](Qt::ScrollBarPolicy policy, const QScrollBar* bar) {
            return policy == Qt::ScrollBarAsNeeded && bar->isVisible();
        };
        const bool page = qobject_cast<QScrollArea*>(area) != nullptr;
        if ((page || dialog) && unasked(area->horizontalScrollBarPolicy(), area->horizontalScrollBar()))
            f.Add(where, PathOf(area), QString(),
                  "horizontal scroll bar: " + std::to_string(area->horizontalScrollBar()->maximum()) +
                      " px of content out of sight");
    }
}

// ---- Every text reads ------------------------------------------------------------------

inline QColor MostCommonColor(const QImage& image, QRect within = {}) {
    std::map<QRgb, int> counts;
    const QRect r = within.isNull() ? image.rect() : within.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            best = rgb;
        }
    return QColor::fromRgb(best);
}

inline void CheckCellColours(QAbstractItemView* view, const std::string& where, SweepFindings& f) {
    QAbstractItemModel* model = view->model();
    if (model == nullptr || !view->isEnabled()) return;
    const QPalette& p = view->palette();
    const int rows = std::min(model->rowCount(), 40);
    const int columns = std::min(model->columnCount(), 60);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QVariant fore = index.data(Qt::ForegroundRole);
            const QVariant back = index.data(Qt::BackgroundRole);
            const QColor textColour =
                fore.isValid() ? fore.value<QBrush>().color() : p.color(QPalette::Active, QPalette::Text);
            QColor ground = back.isValid() && back.value<QBrush>().style() != Qt::NoBrush
                                ? back.value<QBrush>().color()
                                : p.color(QPalette::Active, view->alternatingRowColors() && r % 2 == 1
                                                                ? QPalette::AlternateBase
                                                                : QPalette::Base);
            const double ratio = ContrastRatio(textColour, ground);
            if (ratio < kReadableContrast)
                f.Add(where, PathOf(view) + "[" + std::to_string(r) + "," + std::to_string(c) + "]", text,
                      textColour.name().toStdString() + " on " + ground.name().toStdString() + " (" +
                          QString::number(ratio, 'f', 2).toStdString() + ":1)");
        }
}

inline void CheckColours(QWidget* window, const std::string& where, SweepFindings& f) {
    for (const DrawnText& t : DrawnTexts(window)) {
        const double ratio = ContrastRatio(t.text, t.ground);
        if (ratio < kReadableContrast)
            f.Add(where, t.what, QString(),
                  t.text.name().toStdString() + " on " + t.ground.name().toStdString() + " (" +
                      QString::number(ratio, 'f', 2).toStdString() + ":1)");
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shown(w) || !w->isEnabled()) continue;
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            // Its items are written in the button text on the bar's own ground.
            const QImage image = bar->grab().toImage();
            const QColor ground = MostCommonColor(image);
            const QColor text = bar->palette().color(QPalette::Active, QPalette::ButtonText);
            const double ratio = ContrastRatio(text, ground);
            if (ratio < kReadableContrast)
                f.Add(where, PathOf(bar), QString(),
                      "menu items " + text.name().toStdString() + " on " + ground.name().toStdString() + " (" +
                          QString::number(ratio, 'f', 2).toStdString() + ":1)");
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (qobject_cast<QComboBox*>(view->parentWidget()) == nullptr) CheckCellColours(view, where, f);
        } else if (auto* plot = qobject_cast<QCustomPlot*>(w)) {
            if (plot->axisRect() == nullptr) continue;
            const QImage image = plot->grab().toImage();
            const QColor ground = MostCommonColor(image, plot->axisRect()->rect());
            for (int i = 0; i < plot->plottableCount(); ++i) {
                QCPAbstractPlottable* line = plot->plottable(i);
                if (!line->visible() || line->pen().style() == Qt::NoPen) continue;
                if (qobject_cast<QCPBars*>(line) != nullptr) continue;  // an area, its outline its own
                if (auto* graph = qobject_cast<QCPGraph*>(line); graph != nullptr && graph->dataCount() == 0) continue;
                const QColor colour = line->pen().color();
                if (std::find(f.dataColours.begin(), f.dataColours.end(), colour) != f.dataColours.end()) continue;
                const double ratio = ContrastRatio(colour, ground);
                if (ratio < kLineContrast)
                    f.Add(where, PathOf(plot) + " line " + std::to_string(i), line->name(),
                          "line " + colour.name().toStdString() + " on " + ground.name().toStdString() + " (" +
                              QString::number(ratio, 'f', 2).toStdString() + ":1)");
            }
        }
    }
}

// ---- What is really drawn ----------------------------------------------------------------

// Every text a window paints (its controls' as its own drawing's), with the pen it is
// written in and where, taken by painting the window onto a device that only records.
struct PaintedText {
    QString text;
    QColor colour;
    QRectF rect;  // the line the text takes
    QRectF ink;   // what its letters cover
    QRectF clip;  // the painter's clip, empty when none
};

class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & QPaintEngine::DirtyPen) pen_ = changed.pen();
        if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
    }
    // Pictures are kept by where they go: an icon is known by its place and size.
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { pictures.push_back(Mapped(r)); }
    // Shapes draw nothing: only the texts are wanted.
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        pictures.push_back(Mapped(r));
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QString text = item.text().trimmed();
        if (text.isEmpty()) return;
        const QFontMetricsF m(item.font());
        const QRectF local(at.x(), at.y() - m.ascent(), item.width(), m.ascent() + m.descent());
        QPainter* p = painter();
        const QTransform t = p != nullptr ? p->combinedTransform() : transform_;
        const QRectF clip = p != nullptr && p->hasClipping() ? t.mapRect(p->clipBoundingRect()) : QRectF();
        const QRectF ink = m.tightBoundingRect(item.text()).translated(at);
        texts.push_back({text, pen_.color(), t.mapRect(local), t.mapRect(ink), clip});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<PaintedText> texts;
    std::vector<QRectF> pictures;

private:
    QRectF Mapped(const QRectF& r) const {
        QPainter* p = painter();
        return (p != nullptr ? p->combinedTransform() : transform_).mapRect(r);
    }

    QPen pen_;
    QTransform transform_;
};

class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(QWidget* like) : like_(like) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<PaintedText>& Texts() { return engine_.texts; }
    std::vector<QRectF>& Pictures() { return engine_.pictures; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return like_->width();
            case PdmHeight: return like_->height();
            case PdmWidthMM: return like_->widthMM();
            case PdmHeightMM: return like_->heightMM();
            case PdmDpiX: return like_->logicalDpiX();
            case PdmDpiY: return like_->logicalDpiY();
            case PdmPhysicalDpiX: return like_->physicalDpiX();
            case PdmPhysicalDpiY: return like_->physicalDpiY();
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            case PdmDepth: return 32;
            case PdmNumColors: return 0x7fffffff;
            default: return 0;
        }
    }

private:
    QWidget* like_;
    mutable TextRecorder engine_;
};

// The colour a text stands on: the commonest colour under it that is not the text's own.
inline QColor GroundUnder(const QImage& image, const QRect& rect, const QColor& text) {
    std::map<QRgb, int> counts;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) + std::abs(c.blue() - text.blue()) < 60)
                continue;
            ++counts[c.rgb()];
        }
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            best = rgb;
        }
    return most < 0 ? QColor() : QColor::fromRgb(best);
}

// Every text the window's controls draw (their own drawing as much as the style's), each
// readable on what lies under it in the finished picture. Each control is painted alone,
// so each text is known by the control that draws it.
inline void CheckPaintedTexts(QWidget* window, const std::string& where, SweepFindings& f) {
    const QImage image = window->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    std::vector<QWidget*> widgets{window};
    for (QWidget* w : window->findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets) {
        if (!Shown(w) || !w->isEnabled() || (w != window && w->isWindow())) continue;
        if (!w->isVisibleTo(window)) continue;
        const QRect seen = w->visibleRegion().boundingRect();
        if (seen.isEmpty()) continue;
        TextDevice device(w);
        w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        // An edit scrolls its text sideways; any other text passing its clip is cut.
        // A scrolled view's own edge cuts its lines as it should.
        const auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        const bool view = area != nullptr;
        // A view that scrolls up and down shows its lines partly at its edges as it scrolls.
        const bool scrollsDown = view && area->verticalScrollBar()->maximum() > 0;
        const bool scrolls = view || qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr;
        const bool fits = ShowsWhatFits(w);
        for (const PaintedText& t : device.Texts()) {
            const bool edge = view && t.clip.bottom() >= w->height() - 1 && t.clip.right() >= w->width() - 1;
            if (!t.clip.isEmpty() && !edge && !fits) {
                // A pixel of slack: a letter's outline measured is not its smoothed edge.
                const bool down = !scrollsDown && (t.ink.top() < t.clip.top() - 1 || t.ink.bottom() > t.clip.bottom() + 1);
                const bool across = !scrolls && (t.ink.left() < t.clip.left() - 1.5 || t.ink.right() > t.clip.right() + 1.5);
                const bool inside = t.ink.intersects(t.clip) && t.ink.intersects(QRectF(seen));
                if (inside && (down || across))
                    f.Add(where, PathOf(w), t.text,
                          "letters " + Px(qRound(t.ink.width()), qRound(t.ink.height())) + " at " +
                              std::to_string(qRound(t.ink.left())) + "," + std::to_string(qRound(t.ink.top())) +
                              ", its room " + Px(qRound(t.clip.width()), qRound(t.clip.height())) + " at " +
                              std::to_string(qRound(t.clip.left())) + "," + std::to_string(qRound(t.clip.top())));
            }
            // A lone letter (a mnemonic is drawn as a text of its own) has little ground beside
            // its smoothed edges: the ground is read a line's height to either side as well.
            QRect rect = t.rect.toAlignedRect();
            if (rect.width() < 2 * rect.height()) rect.adjust(-rect.height(), 0, rect.height(), 0);
            rect = rect.intersected(seen);
            if (!t.clip.isEmpty()) rect = rect.intersected(t.clip.toAlignedRect());
            if (rect.isEmpty()) continue;
            rect.moveTopLeft(w->mapTo(window, rect.topLeft()));
            const QRect pixels(QPoint(qRound(rect.left() * ratio), qRound(rect.top() * ratio)),
                               QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
            const QColor ground = GroundUnder(image, pixels, t.colour);
            if (!ground.isValid()) continue;
            // A selection in the desktop's own highlight colours is the desktop's.
            if (ground == w->palette().color(QPalette::Active, QPalette::Highlight)) continue;
            const double contrast = ContrastRatio(t.colour, ground);
            if (contrast < kReadableContrast)
                f.Add(where, PathOf(w), t.text,
                      "drawn " + t.colour.name().toStdString() + " on " + ground.name().toStdString() + " (" +
                          QString::number(contrast, 'f', 2).toStdString() + ":1)");
        }
    }
}

// ---- Icons and marks are seen ------------------------------------------------------------

// How a mark (an icon, a check box, a line) stands out where it is drawn: its ground is the
// commonest colour in a ring just around it, its ink the pixel within that stands out most
// from that ground. A mark of which no pixel stands out is not seen, whatever its shape.
struct SeenMark {
    QColor ink;
    QColor ground;
    double contrast = 0;
};

inline SeenMark SeeMark(const QImage& image, const QRect& mark, int ring) {
    std::map<QRgb, int> counts;
    const QRect around = mark.adjusted(-ring, -ring, ring, ring).intersected(image.rect());
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (!mark.contains(x, y)) ++counts[image.pixel(x, y) | 0xFF000000u];
    if (counts.empty()) return {};
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    SeenMark seen{QColor(), QColor::fromRgb(most->first), 1.0};
    const QRect inside = mark.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y) | 0xFF000000u);
            const double contrast = ContrastRatio(c, seen.ground);
            if (!seen.ink.isValid() || contrast > seen.contrast) {
                seen.ink = c;
                seen.contrast = contrast;
            }
        }
    return seen;
}

inline QRect InPixels(const QRect& r, qreal ratio) {
    return {QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
            QSize(qRound(r.width() * ratio), qRound(r.height() * ratio))};
}

inline void AddUnseen(SweepFindings& f, const std::string& where, const std::string& path, const QString& text,
                      const std::string& mark, const SeenMark& seen) {
    if (!seen.ground.isValid() || seen.contrast >= kLineContrast) return;
    f.Add(where, path, text,
          mark + " " + seen.ink.name().toStdString() + " on " + seen.ground.name().toStdString() + " (" +
              QString::number(seen.contrast, 'f', 2).toStdString() + ":1)");
}

// Where a button draws its icon: the picture it paints at the icon's size.
inline std::vector<QRect> IconPlaces(QAbstractButton* button) {
    const QSize size = button->icon().actualSize(button->iconSize().boundedTo(button->size()));
    TextDevice device(button);
    button->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    std::vector<QRect> places;
    for (const QRectF& r : device.Pictures()) {
        const QRect rect = r.toAlignedRect();
        if (std::abs(rect.width() - size.width()) <= 1 && std::abs(rect.height() - size.height()) <= 1)
            places.push_back(rect);
    }
    return places;
}

// The icon of a tool button or a push button, seen on the picture of the window; at is the
// button's place in the picture.
inline void CheckIcon(QAbstractButton* button, const QImage& image, QPoint at, const std::string& where,
                      const std::string& state, SweepFindings& f) {
    const qreal ratio = image.devicePixelRatio();
    for (const QRect& place : IconPlaces(button)) {
        const QRect seen = place.intersected(button->visibleRegion().boundingRect());
        if (seen != place) continue;
        const std::string name =
            button->toolTip().isEmpty() ? std::string() : " (" + button->toolTip().toStdString() + ")";
        AddUnseen(f, where, PathOf(button) + name, button->text(), state + "icon",
                  SeeMark(image, InPixels(place.translated(at), ratio), qRound(2 * ratio)));
    }
}

// The check box an item view draws in an item.
inline QRect ItemCheckBox(QAbstractItemView* view, const QModelIndex& index) {
    struct View : QAbstractItemView {
        using QAbstractItemView::initViewItemOption;
    };
    struct Delegate : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };
    QStyleOptionViewItem option;
    (view->*(&View::initViewItemOption))(&option);
    option.rect = view->visualRect(index);
    if (auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
        (delegate->*(&Delegate::initStyleOption))(&option, index);
    if (!(option.features & QStyleOptionViewItem::HasCheckIndicator)) return {};
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

// Every icon of a button, every check box (in a list or on its own) and every line sample of
// the window's shown, enabled controls seen on its ground. A training's own colour in a
// sample is the user's, as on a chart.
inline void CheckPaintedMarks(QWidget* window, const std::string& where, SweepFindings& f) {
    const QImage image = window->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shown(w) || !w->isEnabled() || w->isWindow() || !w->isVisibleTo(window)) continue;
        const QPoint at = w->mapTo(window, QPoint());
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button != nullptr && !button->icon().isNull() &&
            (qobject_cast<QToolButton*>(w) != nullptr || qobject_cast<QPushButton*>(w) != nullptr)) {
            CheckIcon(button, image, at, where, "", f);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            struct Box : QCheckBox {
                using QCheckBox::initStyleOption;
            };
            QStyleOptionButton option;
            (box->*(&Box::initStyleOption))(&option);
            const QRect rect = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            if (rect.isEmpty() || !box->visibleRegion().boundingRect().contains(rect)) continue;
            AddUnseen(f, where, PathOf(box), box->text(), box->isChecked() ? "ticked box" : "unticked box",
                      SeeMark(image, InPixels(rect.translated(at), ratio), qRound(2 * ratio)));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            QAbstractItemModel* model = view->model();
            if (model == nullptr || qobject_cast<QComboBox*>(view->parentWidget()) != nullptr) continue;
            const QRect viewport = view->viewport()->visibleRegion().boundingRect();
            const QPoint origin = view->viewport()->mapTo(window, QPoint());
            const int rows = std::min(model->rowCount(view->rootIndex()), 200);
            const int columns = std::min(model->columnCount(view->rootIndex()), 60);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    if (!index.data(Qt::CheckStateRole).isValid()) continue;
                    if (view->selectionModel() != nullptr && view->selectionModel()->isSelected(index)) continue;
                    const QRect rect = ItemCheckBox(view, index);
                    if (rect.isEmpty() || !viewport.contains(rect)) continue;
                    const SeenMark seen = SeeMark(image, InPixels(rect.translated(origin), ratio), qRound(ratio));
                    if (seen.ground == view->palette().color(QPalette::Active, QPalette::Highlight)) continue;
                    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                    AddUnseen(f, where, PathOf(view) + "[" + std::to_string(r) + "," + std::to_string(c) + "]",
                              index.data(Qt::DisplayRole).toString(), ticked ? "ticked box" : "unticked box", seen);
                }
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // A picture shown as a sample (a line in its pen): what it shows stands out from
            // its own ground.
            if (label->pixmap().isNull()) continue;
            const QRect rect = label->contentsRect().intersected(label->visibleRegion().boundingRect());
            if (rect.width() < 4 || rect.height() < 4) continue;
            const QRect pixels = InPixels(rect.translated(at), ratio);
            const QColor ground = MostCommonColor(image, pixels);
            SeenMark seen{QColor(), ground, 1.0};
            bool own = false;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QColor c = QColor::fromRgb(image.pixel(x, y) | 0xFF000000u);
                    if (std::find(f.dataColours.begin(), f.dataColours.end(), c) != f.dataColours.end()) own = true;
                    const double contrast = ContrastRatio(c, ground);
                    if (contrast > seen.contrast) {
                        seen.ink = c;
                        seen.contrast = contrast;
                    }
                }
            if (!own) AddUnseen(f, where, PathOf(label), QString(), "sample", seen);
        }
    }
}

// Each toolbar button's icon as it shows with the mouse over it: a user moves the mouse there.
inline void CheckHoveredIcons(QWidget* window, const std::string& where, SweepFindings& f) {
    // A button left down or a grab left by what ran before would keep the mouse where it
    // was pressed: let go first, as a user's hand does.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QApplication::mouseButtons() & button) QTest::mouseRelease(WindowOf(window), button, {}, QPoint(-20, -20));
    QApplication::processEvents();
    bool moved = false;
    for (QToolButton* tool : window->findChildren<QToolButton*>()) {
        if (!Shown(tool) || !tool->isEnabled() || !tool->isVisibleTo(window) || tool->icon().isNull()) continue;
        if (tool->visibleRegion().boundingRect() != tool->rect()) continue;
        // The window may first take the mouse entering it for itself: moved within the
        // button once more, the button has it.
        for (const QPoint step : {QPoint(-1, -1), QPoint(0, 0)}) {
            QTest::mouseMove(WindowOf(tool), InWindow(tool, tool->rect().center() + step));
            QApplication::processEvents();
        }
        moved = true;
        if (!tool->underMouse()) {
            f.Add(where, PathOf(tool), tool->toolTip(), "the mouse moved over it does not reach it");
            continue;
        }
        const QRect place(tool->mapTo(window, QPoint()), tool->size());
        CheckIcon(tool, window->grab(place).toImage(), QPoint(), where, "under the mouse, ", f);
    }
    // The mouse leaves the window again, so no control stays lit for what is measured next.
    if (moved) {
        QTest::mouseMove(WindowOf(window), QPoint(-20, -20));
        QApplication::processEvents();
    }
}

// ---- The walk ----------------------------------------------------------------------------

inline void CheckWindow(QWidget* window, const std::string& where, SweepFindings& f) {
    CheckTexts(window, where, f);
    CheckReach(window, where, f);
    CheckScrollBars(window, where, f);
    CheckColours(window, where, f);
    CheckPaintedTexts(window, where, f);
    CheckPaintedMarks(window, where, f);
    CheckHoveredIcons(window, where, f);
}

// Chooses a page as a user does: a click on its tab.
inline bool ChoosePage(QWidget* control, int index) {
    if (auto* pages = qobject_cast<TPageControl*>(control)) {
        QAbstractButton* tab = pages->tabButton(index);
        if (tab == nullptr || !tab->isVisible()) return false;
        QTest::mouseClick(tab, Qt::LeftButton);
        QApplication::processEvents();
        return pages->currentIndex() == index;
    }
    auto* tabs = qobject_cast<QTabWidget*>(control);
    const QRect rect = tabs->tabBar()->tabRect(index);
    if (!tabs->tabBar()->rect().contains(rect.center())) return false;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    return tabs->currentIndex() == index;
}

inline int PageCount(QWidget* control) {
    if (auto* pages = qobject_cast<TPageControl*>(control)) return pages->count();
    return qobject_cast<QTabWidget*>(control)->count();
}

inline QString PageText(QWidget* control, int index) {
    if (auto* pages = qobject_cast<TPageControl*>(control)) return pages->tabText(index);
    return qobject_cast<QTabWidget*>(control)->tabText(index);
}

inline void Walk(QWidget* window, const std::string& where, SweepFindings& f, std::set<QWidget*> walked) {
    QWidget* next = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!Shown(w) || walked.count(w) != 0) continue;
        if (qobject_cast<TPageControl*>(w) != nullptr || qobject_cast<QTabWidget*>(w) != nullptr) {
            next = w;
            break;
        }
    }
    if (next == nullptr) {
        CheckWindow(window, where, f);
        return;
    }
    walked.insert(next);
    const int before = qobject_cast<TPageControl*>(next) ? qobject_cast<TPageControl*>(next)->currentIndex()
                                                          : qobject_cast<QTabWidget*>(next)->currentIndex();
    for (int i = 0; i < PageCount(next); ++i) {
        const std::string page = where + " > " + QString(PageText(next, i)).remove(QLatin1Char('&')).toStdString();
        if (!ChoosePage(next, i)) {
            f.Add(page, PathOf(next), PageText(next, i), "its tab cannot be clicked");
            continue;
        }
        Walk(window, page, f, walked);
    }
    if (before >= 0) ChoosePage(next, before);
}

}  // namespace sweep

// Every page of the window (each page control's pages in turn, nested ones within each)
// measured; what fails goes to findings under `where`.
inline void SweepWindow(QWidget* window, const std::string& where, SweepFindings& findings) {
    sweep::Walk(window, where, findings, {});
}

}  // namespace pelm::test
