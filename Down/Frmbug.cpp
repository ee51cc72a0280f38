/*
 * Describes the download test's error window as a fixed layout (key, size, title, French text, and
 * the places of the text and close image) and hands it to ui::InfoWindow.
 */
#include "Down/Frmbug.h"

using namespace Qt::StringLiterals;

namespace
{
ui::InfoWindowLayout description()
{
    ui::InfoWindowLayout s;
    s.key = u"kestrim/Frmbug"_s;
    s.size = QSize(367, 146);
    s.title = u"Erreur"_s;
    s.text =
        u"Le téléchargement n'a pas pu s'effectuer correctement... Vérifiez que vous êtes bien connecté à "
        u"internet, et qu'aucun firewall ne bloque les tests. Il se peut aussi que les fichiers servant au "
        u"test soient indisponibles dans ce cas retentez le test de débit ultérieurement..."_s;
    s.textRect = QRect(8, 24, 353, 73);
    s.closeRect = QRect(144, 104, 85, 26);
    return s;
}
} // namespace

Frmbug::Frmbug() : ui::InfoWindow(description())
{
    // The caption is set apart from the layout's title, after the base has been built.
    setCaption(u"Norvane - Test Download"_s);
}
