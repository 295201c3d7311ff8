#pragma once

#include <QWidget>

class QLabel;
class QSlider;

/// Horizontal slider with a label showing its value; optionally 0 reads "Нет" (none).
/// The groove and handle colours come from the application style sheet.
class TExtSlider : public QWidget
{
    Q_OBJECT

public:
    TExtSlider(QWidget *Parent, int Start, int Minimum, int Maximum, bool ZeroAsNone);

    int Value() const;

public slots:
    void OnValueChanged(int value);

private:
    void ShowValue(int Position);

    QLabel *Label;
    QSlider *Slider;
    bool ZeroAsNone;
};
