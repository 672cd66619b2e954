#include "ui/toolkit/AlertDialog.h"

AlertDialog::AlertDialog(PluginProcessor& processor) : EditorPane(processor, {}) {}
