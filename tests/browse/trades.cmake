# Trades page: cell texts, colours, sorting, the table view's header clicks.
sv_add_qtest(tst_trades SOURCES tst_trades.cpp LIBS sv_browse_trades)
