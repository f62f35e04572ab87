#pragma once
// A path shown whole where it fits and shortened in its middle where it does not: a long
// path neither widens its dialog nor loses its end, where the folder's own name is. The
// whole path is the tip and what a screen reader reads.
#include <QLabel>

namespace pelm {

class TPathLabel : public QLabel {
public:
    explicit TPathLabel(QWidget* parent = nullptr);

    void SetPath(const QString& path);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Fit();

    QString path_;
};

}  // namespace pelm
