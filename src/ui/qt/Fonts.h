#pragma once
// The windows are laid out for Tahoma and Arial; where those are missing, fonts of the same
// width stand in, so captions fit their controls.
#include <QFont>

namespace ledrovo {

inline void InstallFontSubstitutes() {
    const QStringList sans = {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans Condensed"};
    QFont::insertSubstitutions("Tahoma", sans);
    QFont::insertSubstitutions("Arial", sans);
}

}  // namespace ledrovo
