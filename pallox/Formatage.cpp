#include "pallox/Formatage.h"

#include "platform/ProcessStatus.h"

#include <cstring>

QString FormateIP(quint32 adresse)
{
    unsigned char b[4];
    std::memcpy(b, &adresse, 4);
    QString text;
    text.reserve(15);
    for (int i = 0; i < 4; ++i) {
        if (i)
            text += u'.';
        text += QString::number(b[i]);
    }
    return text;
}

quint16 ConvertitPort(quint32 port)
{
    unsigned char b[4];
    std::memcpy(b, &port, 4);
    return quint16(b[0] << 8 | b[1]);
}

QString NomEtatTCP(quint32 etat)
{
    switch (etat) {
    case 1:
        return QStringLiteral("CLOSED");
    case 2:
        return QStringLiteral("LISTEN");
    case 3:
        return QStringLiteral("SYN_SENT");
    case 4:
        return QStringLiteral("SYN_RCVD");
    case 5:
        return QStringLiteral("ESTAB");
    case 6:
        return QStringLiteral("FIN_WAIT1");
    case 7:
        return QStringLiteral("FIN_WAIT2");
    case 8:
        return QStringLiteral("CLOSE_WAIT");
    case 9:
        return QStringLiteral("CLOSING");
    case 10:
        return QStringLiteral("LAST_ACK");
    case 11:
        return QStringLiteral("TIME_WAIT");
    case 12:
        return QStringLiteral("DELETE_TCB");
    default:
        return QString();
    }
}

QString NomProcessus(quint32 processId)
{
    QString nom = processId == 0   ? QStringLiteral("Processus inactif")
                  : processId == 4 ? QStringLiteral("System")
                                   : QStringLiteral("Unknown");
    platform::ProcessQuery process(processId);
    if (!process.isOpen())
        return nom;
    if (!process.firstModule())
        return nom;
    return process.moduleBaseName(1024);
}

QString adresseEtPort(quint32 adresse, quint32 port)
{
    return FormateIP(adresse) + u':' + QString::number(ConvertitPort(port));
}
