#pragma once
#include "platform/OwnerTables.h"

#include <QString>

#include <unordered_map>

// Rows of the owner tables as the list window copies them.
using LigneTCP = platform::TcpOwnerRow;
using LigneUDP = platform::UdpOwnerRow;

// Dotted text of an address field: its bytes in memory order ("192.168.0.2", "0.0.0.0").
QString FormateIP(quint32 adresse);

// Port number of a port field: its first byte high, its second low; the rest is ignored.
quint16 ConvertitPort(quint32 port);

// "CLOSED" .. "DELETE_TCB" for the codes 1 to 12, empty text for any other.
QString NomEtatTCP(quint32 etat);

// The program file name of a process, or "Processus inactif" (id 0), "System" (id 4),
// "Unknown" (any other id) when it cannot be read.
QString NomProcessus(quint32 processId);

// The names of the processes met in one fill, each looked up once however many rows it
// owns: a process that ends during the fill keeps on all its rows the name it had when
// first met.
class NomsProcessus
{
public:
    const QString& nom(quint32 processId);

private:
    std::unordered_map<quint32, QString> m_noms;
};

// "address:port" of a row's fields.
QString adresseEtPort(quint32 adresse, quint32 port);
