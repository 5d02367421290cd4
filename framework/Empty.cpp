// PROVISIONAL: delete once the layer has a source of its own.
