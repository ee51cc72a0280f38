#pragma once
// What the updater's tests share: a program folder with a language file whose texts show
// which key was used, scripts written as the updater reads them, and box patterns.
#include "platform/Win1252.h"
#include "support/TempProgramFolder.h"
#include "ui/MessageBox.h"
#include "Update/Fenetre.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

namespace updatetest
{

// CR LF lines in Windows-1252, as the shipped files are.
inline QByteArray script(const QStringList& lignes)
{
    QString texte;
    for (const QString& l : lignes)
        texte += l + QStringLiteral("\r\n");
    return platform::toWin1252(texte);
}

// Every key reads as its own name, but for the texts whose placeholders a test follows.
inline QByteArray langue()
{
    const QStringList cles = {QStringLiteral("ProgressionBar"),
                              QStringLiteral("UpdateInformationsFileResearchMessage"),
                              QStringLiteral("UpdateInformationsFileFoundAndDownloadedMessage"),
                              QStringLiteral("UpdateInformationsFileScanMessage"),
                              QStringLiteral("UpdateInformationsFileEndScanMessage"),
                              QStringLiteral("UdpateInformationsFileErrorMessage"),
                              QStringLiteral("NoUpdateAvailableMessage"),
                              QStringLiteral("UpdateFailedErrorMessage"),
                              QStringLiteral("InstallUpdate"),
                              QStringLiteral("UpdateCanceledByUser"),
                              QStringLiteral("Updating"),
                              QStringLiteral("UpdateFinished"),
                              QStringLiteral("CreateDirectory"),
                              QStringLiteral("DirectoryCreated"),
                              QStringLiteral("DeleteMessage"),
                              QStringLiteral("EndDeleteMessage"),
                              QStringLiteral("EndDownloadMessage"),
                              QStringLiteral("InvalidVersionNumberError"),
                              QStringLiteral("DownloadUpdateScriptError"),
                              QStringLiteral("LaunchError"),
                              QStringLiteral("EraseDirectoryError"),
                              QStringLiteral("DownloadError"),
                              QStringLiteral("UnknownCommand"),
                              QStringLiteral("InvalidVersionNumberInVersionFileError"),
                              QStringLiteral("VersionFileError"),
                              QStringLiteral("ConfigurationFileError")};
    QStringList lignes = {QStringLiteral("[Vestrade Direct Update]")};
    for (const QString& c : cles)
        lignes << c + u'=' + c;
    lignes << QStringLiteral("WindowsCaption=MAJ %TITLE%")
           << QStringLiteral("WelcomeMessage=Bienvenue%CRLF%%TITLE%")
           << QStringLiteral("UpdateFound=Trouvé %TITLE%")
           << QStringLiteral("UpdateFoundDescriptionDialog=%TITLE%%CRLF%%DESCRIPTION%")
           << QStringLiteral("DownloadMessage=DWN%CRLF%suite")
           << QStringLiteral("GenericErrorDialog=Erreur%CRLF%%ERROR%%CRLF%%CML%");
    return script(lignes);
}

// The generic error box with a given error text and line; "*" in either stands for any text.
inline QString boiteGenerique(const QString& erreur, const QString& ligne)
{
    return QStringLiteral("Erreur\r\n") + erreur + QStringLiteral("\r\n") + ligne;
}

inline bool correspond(const QString& motif, const QString& texte)
{
    QStringList parts = motif.split(u'*');
    for (QString& p : parts)
        p = QRegularExpression::escape(p);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(texte)
        .hasMatch();
}

inline QStringList textes(const ui::MessageBoxSeam& boites)
{
    QStringList t;
    for (const ui::MessageBoxRecord& r : boites.records())
        t << r.text;
    return t;
}

// Compares the boxes shown with patterns, and checks every one is titled and in front.
inline bool memesBoites(const ui::MessageBoxSeam& boites, const QStringList& motifs, QString* ecart)
{
    const QStringList vus = textes(boites);
    *ecart = QStringLiteral("shown: [") + vus.join(QStringLiteral("] [")) + QStringLiteral("]");
    if (vus.size() != motifs.size())
        return false;
    for (qsizetype i = 0; i < vus.size(); ++i) {
        if (!correspond(motifs.at(i), vus.at(i)))
            return false;
        const ui::MessageBoxRecord& r = boites.records().at(i);
        if (r.title != Fenêtre::titreBoites() || !(r.style & ui::mb::Foreground))
            return false;
    }
    return true;
}

// A program folder with the test language file, the updater's own name, and nothing else of
// the updater unless a test writes it.
inline bool preparer(const testsupport::TempProgramFolder& dossier)
{
    for (const char* f : {"update.cfg", "version.txt"})
        dossier.removeFile(QString::fromLatin1(f));
    return dossier.isValid() && dossier.writeFile(QStringLiteral("update.lng"), langue());
}

// The files an update left, each of `presents` there and none of `absents`; the 50,000-byte
// payload of the nested-update fixtures whole where it is expected. A miss goes to `ecart`.
inline bool fichiersAttendus(const testsupport::TempProgramFolder& dossier, const QStringList& presents,
                             const QStringList& absents, QString* ecart)
{
    const QString charge = QStringLiteral("donnees/charge.bin");
    ecart->clear();
    for (const QString& p : presents) {
        if (!QFileInfo::exists(dossier.filePath(p)))
            *ecart = QStringLiteral("absent: ") + p;
    }
    for (const QString& p : absents) {
        if (QFileInfo::exists(dossier.filePath(p)))
            *ecart = QStringLiteral("present: ") + p;
    }
    if (ecart->isEmpty() && presents.contains(charge) && dossier.readFile(charge) != QByteArray(50'000, 'c'))
        *ecart = QStringLiteral("not whole: ") + charge;
    return ecart->isEmpty();
}

} // namespace updatetest
