#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;

namespace sv::store {

// "Load Database": pick one of the chooser's databases.
class TFormLoadDatabase : public QDialog {
    Q_OBJECT

public:
    TFormLoadDatabase(const QStringList& names, int selected, QWidget* parent);
    [[nodiscard]] int selectedIndex() const;

private:
    QComboBox* m_names;
};

// "Create Database": type a name. OK closes the dialog unless the name is empty or `isTaken`
// says a database has it (each told in a box); whoever opened the dialog creates the database.
class TFormCreateDatabase : public QDialog {
    Q_OBJECT

public:
    using NameTaken = std::function<bool(const QString& name)>;

    TFormCreateDatabase(NameTaken isTaken, QWidget* parent);
    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    // The name typed, as typed.
    [[nodiscard]] QString name() const;

    void accept() override;

private:
    NameTaken m_isTaken;
    QLineEdit* m_name;
};

} // namespace sv::store
