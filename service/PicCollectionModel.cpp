/*
 * Reads the eight sizes in one chain that stops at the first false, so the sizes after that one
 * keep what they held.
 */
#include "service/PicCollectionModel.h"

bool PicCollectionModel::readJSON(Reader& reader) {
    return reader.text("1024*387", pic1024_387_, true) && reader.text("800*407", pic800_407_, true) &&
           reader.text("214*161", pic214_161_, true) && reader.text("120*90", pic120_90_, true) &&
           reader.text("150*200", pic150_200_, true) && reader.text("200*150", pic200_150_, true) &&
           reader.text("400*300", pic400_300_, true) && reader.text("300*300", pic300_300_, true);
}
