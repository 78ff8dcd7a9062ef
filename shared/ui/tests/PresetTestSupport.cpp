/*
 * Creates and removes the documents folder each preset test works in, and supplies the store's
 * subfolder, parameter list and root tag.
 */
#include "PresetTestSupport.h"

ui_test::TemporaryDocuments::TemporaryDocuments ()
    : documents (juce::File::createTempFile ("quorrin-documents"))
{
    documents.createDirectory ();
}

ui_test::TemporaryDocuments::~TemporaryDocuments ()
{
    // Makes everything writable first, since a test may stop while the preset folder is still
    // read-only and deleting would then fail.
    documents.setReadOnly (false, true);
    documents.deleteRecursively ();
}

PresetFileStore::Layout ui_test::TemporaryDocuments::layout () const
{
    return {"QuorrinTest/Presets", {"attack", "amount", "eq_carve", "lookahead"}, "PARAMETERS"};
}
