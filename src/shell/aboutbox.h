#pragma once

#include <QDialog>

namespace sv::shell {

// The "About" box: product, version and the components it is built with.
class TFormAbout : public QDialog {
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* parent);
};

} // namespace sv::shell
