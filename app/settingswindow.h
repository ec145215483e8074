// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class PlayerSettings;
class SoundOutputChoice;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

// The player's settings as musicplayer.conf keeps them, one control each.
// A change is written to the file at once and said by a signal, so that it
// takes hold at once (a gain from the next song). The sound outputs listed
// are the server's as the choice knows them now, and follow it.
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    SettingsWindow(PlayerSettings &settings, SoundOutputChoice &outputs, QWidget *parent = nullptr);

    // The first entry of the output list: the desktop's own choice.
    static QString defaultOutputText();

signals:
    void loudnessChanged();
    void outputChanged();
    void trayIconChanged();

private:
    void buildControls();
    void showSettings();
    void showOutputs();
    void takeLoudness();
    void takeOutput(int index);

    PlayerSettings &m_settings;
    SoundOutputChoice &m_outputs;
    QComboBox *m_modeBox;
    QDoubleSpinBox *m_preampBox;
    QCheckBox *m_measureBox;
    QComboBox *m_resumeBox;
    QCheckBox *m_trayBox;
    QCheckBox *m_closeToTrayBox;
    QCheckBox *m_notifyBox;
    QComboBox *m_outputBox;
    QPushButton *m_closeButton;
};
