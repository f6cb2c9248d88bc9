#pragma once
// The exchanges' common bhavcopy layout (NSE equity, NSE F&O and BSE equity since July 2024),
// rewritten into the layout each converter reads, so the new files give the same import files.
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "base/Dates.h"
#include "convert/ConvertIO.h"

namespace ledrovo {

// The header line the files in the common layout started with (July 2024); their columns are found
// by these names, so another order or an added column reads the same.
inline constexpr std::string_view kCommonHeader =
    "TradDt,BizDt,Sgmt,Src,FinInstrmTp,FinInstrmId,ISIN,TckrSymb,SctySrs,XpryDt,FininstrmActlXpryDt,StrkPric,"
    "OptnTp,FinInstrmNm,OpnPric,HghPric,LwPric,ClsPric,LastPric,PrvsClsgPric,UndrlygPric,SttlmPric,OpnIntrst,"
    "ChngInOpnIntrst,TtlTradgVol,TtlTrfVal,TtlNbOfTxsExctd,SsnId,NewBrdLotQty,Rmks,Rsvd1,Rsvd2,Rsvd3,Rsvd4";

enum class CommonFile { NseEquity, NseFo, BseEquity };

// Old layouts written:
// - NSE equity: SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,
//   with TIMESTAMP as 05-JUL-2024 from TradDt.
// - NSE F&O: INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL_INLAKH,
//   OPEN_INT,CHG_IN_OI,TIMESTAMP, where CONTRACTS already holds units (TtlTradgVol x NewBrdLotQty): the file
//   carries its own lot, so ConvertFoUnitsDayFile converts it without a lot file. IDF/STF/IDO/STO become
//   FUTIDX/FUTSTK/OPTIDX/OPTSTK; rows of other instrument types are left out. Rows come in the old files'
//   order, by instrument and symbol (the rows of one kind and symbol in the order read).
// - BSE equity: SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,NO_TRADES,NO_OF_SHRS,
//   NET_TURNOV,TDCLOINDI.
// Fails, writing nothing more, on a file that is not the asked one: no header or a header that names
// none of the layout's columns ("unknown header"), a row of another segment or exchange, a row with
// another number of fields than the header, or a trade date other than tradeDate; and on a header
// that lacks a column the kind reads (LayoutChanged). Reading ends at the end or at the first empty
// line.
Result<> CommonToOldLayout(std::istream& in, std::ostream& out, CommonFile kind, Date tradeDate);

// Why a header of the common layout cannot be read for kind: LayoutChanged naming a column it lacks.
// A header that names none of the layout's columns passes (it is another file, which the rewrite
// refuses).
Result<> CheckCommonColumns(std::string_view header, CommonFile kind);

// The same from commonFile into oldFile; oldFile appears only when the whole file was good.
// commonFile is left in place.
Result<> CommonToOldLayout(const std::string& commonFile, const std::string& oldFile, CommonFile kind, Date tradeDate);

// ConvertFoDayFile for a day file in the old F&O layout whose CONTRACTS already hold units: every lot is 1
// and no lot file is read. Same outputs, names and clean-up as ConvertFoDayFile.
Result<> ConvertFoUnitsDayFile(const std::string& dayFile, Date date, const std::string& foDataFolder,
                               const ConvertOptions& options);

}  // namespace ledrovo
