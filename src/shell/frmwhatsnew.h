#pragma once

#include <QDialog>

// The version history of the program.
class frmWhatsNew : public QDialog
{
    Q_OBJECT

public:
    explicit frmWhatsNew(QWidget *parent = nullptr);
};
