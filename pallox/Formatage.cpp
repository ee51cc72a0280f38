/*
 * Turns the raw fields of the connection tables into the text the list shows: dotted addresses,
 * port numbers, state names and owning program names. The names are cached for each fill, so each
 * process is looked up once.
 */
#include "pallox/Formatage.h"

#include "platform/ProcessStatus.h"

#include <cstring>

QString FormateIP(quint32 adresse)
{
    unsigned char b[4];
    // Copying the bytes rather than shifting them keeps memory order, so the first byte in memory
    // is printed first whatever the host's byte order.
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
    return platform::portValue(port);
}

QString NomEtatTCP(quint32 etat)
{
    switch (etat) {
    case platform::TcpClosed:
        return QStringLiteral("CLOSED");
    case platform::TcpListen:
        return QStringLiteral("LISTEN");
    case platform::TcpSynSent:
        return QStringLiteral("SYN_SENT");
    case platform::TcpSynRcvd:
        return QStringLiteral("SYN_RCVD");
    case platform::TcpEstab:
        return QStringLiteral("ESTAB");
    case platform::TcpFinWait1:
        return QStringLiteral("FIN_WAIT1");
    case platform::TcpFinWait2:
        return QStringLiteral("FIN_WAIT2");
    case platform::TcpCloseWait:
        return QStringLiteral("CLOSE_WAIT");
    case platform::TcpClosing:
        return QStringLiteral("CLOSING");
    case platform::TcpLastAck:
        return QStringLiteral("LAST_ACK");
    case platform::TcpTimeWait:
        return QStringLiteral("TIME_WAIT");
    case platform::TcpDeleteTcb:
        return QStringLiteral("DELETE_TCB");
    default:
        return QString();
    }
}

QString NomProcessus(quint32 processId)
{
    // The fallback name is chosen first and returned when the process cannot be opened or its
    // first module is not found.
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

const QString& NomsProcessus::nom(quint32 processId)
{
    auto it = m_noms.find(processId);
    if (it == m_noms.end())
        it = m_noms.emplace(processId, NomProcessus(processId)).first;
    return it->second;
}

QString adresseEtPort(quint32 adresse, quint32 port)
{
    return FormateIP(adresse) + u':' + QString::number(ConvertitPort(port));
}
