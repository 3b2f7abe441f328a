#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace sv::store {

class DatabaseController;

// "Load Database": pick one of the chooser's databases.
class TFormLoadDatabase : public QDialog {
    Q_OBJECT

public:
    TFormLoadDatabase(const QStringList& names, int selected, QWidget* parent);
    [[nodiscard]] int selectedIndex() const;

private:
    QComboBox* m_names;
};

// "Create Database": type a name; OK creates it unless the name is refused.
class TFormCreateDatabase : public QDialog {
    Q_OBJECT

public:
    TFormCreateDatabase(DatabaseController& controller, QWidget* parent);
    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }

    void accept() override;

private:
    DatabaseController& m_controller;
    QLineEdit* m_name;
};

} // namespace sv::store
