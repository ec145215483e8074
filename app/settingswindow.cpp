// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settingswindow.h"

#include "app/playersettings.h"
#include "playback/soundoutputchoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Preamp arrow steps in half decibels; typed values may be finer, down to the box's one decimal.
constexpr double PreampStepDb = 0.5;
// Row n of the mode list stands for Modes[n], so this order must match the texts added in
// buildControls: row 1 is Track in both.
const LoudnessMode Modes[] = {LoudnessMode::Auto, LoudnessMode::Track, LoudnessMode::Album, LoudnessMode::Off};
// Same rule for the resume list. showSettings also casts the stored ResumeMode straight to a row,
// so the enum's values have to run 0, 1, 2 in this order too.
const ResumeMode ResumeModes[] = {ResumeMode::Off, ResumeMode::Paused,
                                                  ResumeMode::Playing};

// A row of the form whose label names its field, for the keyboard and for a screen reader.
void addRow(QFormLayout *form, const QString &text, QWidget *field)
{
    auto *label = new QLabel(text);
    label->setBuddy(field);
    // remove() edits the string in place, hence the copy. "&Mode:" shows M as the shortcut in the
    // label and is read out as "Mode".
    QString name = text;
    field->setAccessibleName(name.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
    form->addRow(label, field);
}

// The box comes back without a parent; the layout it is added to gives it one, which then deletes
// it.
QCheckBox *checkBox(const QString &text, const char *name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    QString accessible = text;
    box->setAccessibleName(accessible.remove(QLatin1Char('&')));
    return box;
}

} // namespace

// Controls are filled before their change signals are connected, so opening the window writes
// nothing to the settings. Both arguments are kept as references and must outlive the window.
SettingsWindow::SettingsWindow(PlayerSettings &settings, SoundOutputChoice &outputs, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_outputs(outputs)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    buildControls();
    showSettings();
    showOutputs();
    connect(&m_outputs, &SoundOutputChoice::devicesChanged, this, &SettingsWindow::showOutputs);

    // activated comes only from the user's choice, while valueChanged and toggled also come from
    // changes made in code. That difference decides which boxes must be blocked when they are
    // filled.
    connect(m_modeBox, &QComboBox::activated, this, &SettingsWindow::takeLoudness);
    connect(m_preampBox, &QDoubleSpinBox::valueChanged, this, &SettingsWindow::takeLoudness);
    connect(m_measureBox, &QCheckBox::toggled, this, &SettingsWindow::takeLoudness);
    // The bound keeps the row inside the three modes; -1, no row, becomes 0, which is Off.
    connect(m_resumeBox, &QComboBox::activated, this,
            [this](int index) { m_settings.setResume(ResumeModes[qBound(0, index, 2)]); });
    connect(m_trayBox, &QCheckBox::toggled, this, [this](bool on) {
        // Stored before the signal goes out, so that a receiver reading the settings finds the new
        // value. Turning the tray off only greys the dependent box; its check mark and stored
        // value stay.
        m_settings.setTrayIcon(on);
        m_closeToTrayBox->setEnabled(on);
        emit trayIconChanged();
    });
    connect(m_closeToTrayBox, &QCheckBox::toggled, this, [this](bool on) { m_settings.setCloseToTray(on); });
    connect(m_notifyBox, &QCheckBox::toggled, this, [this](bool on) { m_settings.setNotify(on); });
    connect(m_outputBox, &QComboBox::activated, this, &SettingsWindow::takeOutput);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
}

QString SettingsWindow::defaultOutputText()
{
    return tr("The desktop's default");
}

void SettingsWindow::buildControls()
{
    auto *loudness = new QGroupBox(tr("Loudness"));
    auto *loudnessForm = new QFormLayout(loudness);
    m_modeBox = new QComboBox;
    m_modeBox->setObjectName(QStringLiteral("modeBox"));
    m_modeBox->addItems({tr("Album in order, track at random"), tr("Track"), tr("Album"), tr("Off")});
    addRow(loudnessForm, tr("&Mode:"), m_modeBox);
    m_preampBox = new QDoubleSpinBox;
    m_preampBox->setObjectName(QStringLiteral("preampBox"));
    m_preampBox->setRange(-LoudnessSettings::MaxPreampDb, LoudnessSettings::MaxPreampDb);
    m_preampBox->setSingleStep(PreampStepDb);
    m_preampBox->setDecimals(1);
    m_preampBox->setSuffix(tr(" dB"));
    m_preampBox->setKeyboardTracking(false); // written when the value is done, not at each key
    addRow(loudnessForm, tr("&Preamp:"), m_preampBox);
    m_measureBox = checkBox(tr("Measure songs &without gain tags"), "measureBox");
    loudnessForm->addRow(m_measureBox);

    auto *general = new QFormLayout;
    m_resumeBox = new QComboBox;
    m_resumeBox->setObjectName(QStringLiteral("resumeBox"));
    m_resumeBox->addItems({tr("Off"), tr("Paused"), tr("Playing")});
    addRow(general, tr("&Resume at start:"), m_resumeBox);
    m_outputBox = new QComboBox;
    m_outputBox->setObjectName(QStringLiteral("outputBox"));
    // The width follows a fixed count of characters instead of the longest device name. The window
    // is sized to its contents, so otherwise a long name would widen all of it.
    m_outputBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_outputBox->setMinimumContentsLength(24);
    addRow(general, tr("Sound &output:"), m_outputBox);

    m_trayBox = checkBox(tr("Show an icon in the &tray"), "trayBox");
    m_closeToTrayBox = checkBox(tr("&Hide in the tray when the window is closed"), "closeToTrayBox");
    m_notifyBox = checkBox(tr("&Notify when a song starts"), "notifyBox");

    auto *buttons = new QDialogButtonBox;
    m_closeButton = buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAccessibleName(tr("Close"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(loudness);
    layout->addLayout(general);
    layout->addWidget(m_trayBox);
    // The indent shows that this box depends on the tray box above it.
    auto *indented = new QVBoxLayout;
    indented->setContentsMargins(20, 0, 0, 0);
    indented->addWidget(m_closeToTrayBox);
    layout->addLayout(indented);
    layout->addWidget(m_notifyBox);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // as its controls need it, in any language
}

void SettingsWindow::showSettings()
{
    const LoudnessSettings loudness = m_settings.loudness();
    // Without the blockers, once the signals are connected, setting the preamp would run
    // takeLoudness while the measure box still showed its old state, and that state would be
    // stored. The resume box needs none, as only activated is connected there.
    const QSignalBlocker modeBlock(m_modeBox), preampBlock(m_preampBox), measureBlock(m_measureBox),
        trayBlock(m_trayBox), closeBlock(m_closeToTrayBox), notifyBlock(m_notifyBox);
    // The distance from the start of Modes is the row: Album is found at position 2, so row 2 is
    // selected.
    m_modeBox->setCurrentIndex(int(std::find(std::begin(Modes), std::end(Modes), loudness.mode) - std::begin(Modes)));
    // The box clamps to its range and rounds to one decimal. What it shows is not written back
    // here, but the next change to any loudness control stores it.
    m_preampBox->setValue(loudness.preampDb);
    m_measureBox->setChecked(loudness.measureUntagged);
    m_resumeBox->setCurrentIndex(int(m_settings.resume()));
    m_trayBox->setChecked(m_settings.trayIcon());
    m_closeToTrayBox->setChecked(m_settings.closeToTray());
    m_closeToTrayBox->setEnabled(m_settings.trayIcon());
    m_notifyBox->setChecked(m_settings.notify());
}

// Runs at start and again at each devicesChanged. The list is rebuilt whole and the choice found
// again by name from the settings, since row numbers shift as devices come and go.
void SettingsWindow::showOutputs()
{
    const QSignalBlocker block(m_outputBox);
    m_outputBox->clear();
    // An empty name as data means no particular device; choosing this row stores it.
    m_outputBox->addItem(defaultOutputText(), QString());
    bool listed = false;
    for (const SoundOutputDevice &device : m_outputs.devices()) {
        // The description is both the text shown and the value stored, so a device is recognised
        // later by its description alone.
        m_outputBox->addItem(device.description, device.description);
        listed = listed || device.description == m_settings.output();
    }
    // Chosen, and not there now: it stays chosen, and says so.
    if (!m_settings.output().isEmpty() && !listed)
        m_outputBox->addItem(tr("%1 (not there now)").arg(m_settings.output()), m_settings.output());
    // findData gives -1 for a name it can't find, and qMax turns that into row 0, the default.
    m_outputBox->setCurrentIndex(qMax(0, m_outputBox->findData(m_settings.output())));
}

// Shared by three controls: whichever changed, all three are read and stored together. It starts
// from the stored settings, so a loudness field without a control here would keep its value.
void SettingsWindow::takeLoudness()
{
    LoudnessSettings loudness = m_settings.loudness();
    loudness.mode = Modes[qBound(0, m_modeBox->currentIndex(), 3)];
    loudness.preampDb = m_preampBox->value();
    loudness.measureUntagged = m_measureBox->isChecked();
    m_settings.setLoudness(loudness);
    emit loudnessChanged();
}

void SettingsWindow::takeOutput(int index)
{
    // Takes the row's data, not its text, so the note added to an absent device's name never
    // reaches the settings.
    m_settings.setOutput(m_outputBox->itemData(index).toString());
    emit outputChanged();
}
