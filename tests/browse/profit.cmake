# Profit page: equity reading, buy and hold, thinning, the equity table.
sv_add_qtest(tst_profit SOURCES tst_profit.cpp LIBS sv_browse_profit)
# The chart drawn on a real display: legend clicks, clipboard, a picture of the page.
sv_add_qtest(tst_chart SOURCES tst_chart.cpp LIBS sv_browse_profit GUI)
