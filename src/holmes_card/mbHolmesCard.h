#pragma once

class QMenuBar;
class frmHolmesCard;

/// Builds the card maker's menu bar (File, Edit, Help) into `bar`, each item bound to its handler of
/// `w` and named as the window's enabling finds it.
void mbHolmesCard(QMenuBar *bar, class frmHolmesCard *w);
