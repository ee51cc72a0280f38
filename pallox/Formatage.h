#pragma once
#include "platform/OwnerTables.h"

#include <QString>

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

// "address:port" of a row's fields.
QString adresseEtPort(quint32 adresse, quint32 port);
